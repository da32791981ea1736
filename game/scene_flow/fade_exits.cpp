/*
 * Turns one input into a fade request, with the row deciding which checks come first and which
 * objects change. Zone members must pass the `Door` and key checks before anything is removed,
 * while continue screens go straight to the clip.
 */
#include "game/scene_flow/fade_exits.h"

#include "engine/core/registry.h"
#include "game/common/key_object.h"
#include "game/scene_flow/flow_helpers.h"

namespace game {

void FadeExit::describeRow(engine::Describe& d, const FadeExitRow& row) {
    if (row.zone) d.field("Door", &FadeExit::Door);
    if (row.needsKey) d.field("Key", &FadeExit::Key);
    if (row.zone) d.field("Panel", &FadeExit::Panel);
    if (row.panel2) d.field("Panel2", &FadeExit::Panel2);
    d.field("panel_Foo", &FadeExit::panel_Foo).field("anim_Foo", &FadeExit::anim_Foo);
    if (row.overlay) d.field("load", &FadeExit::load);
}

void FadeExit::start() {
    flow::findFadePanel(*this, kFadePanelTag, panel_Foo, anim_Foo);
    if (row_.overlay) flow::setActive(load, false);
}

void FadeExit::onEnable() {
    // Without a zone there is no entry to offer the action, so a continue screen offers it as soon
    // as it is enabled.
    if (row_.zone)
        Zone::onEnable();
    else
        offerAction(*this, ZoneAction{row_.input, "action.goOn"});
}

void FadeExit::update() {
    if (!row_.input.fired(input())) return;
    if (row_.zone && !Door) return;
    if (row_.needsKey && !keyTaken(Key)) return;
    if (row_.zone) {
        flow::removeOnce(*this, Panel, panelRemoved_);
        // Guarded by the row because members without a second panel don't declare `Panel2`, and
        // removing through an empty reference throws.
        if (row_.panel2) flow::removeOnce(*this, Panel2, panel2Removed_);
    }
    flow::playClip(anim_Foo, row_.clip);
    if (row_.overlay) flow::setActive(load, true);
}

}  // namespace game
