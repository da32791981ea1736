/*
 * Runs one chapter door: the row supplies the panel tag and the clip, start() hides the prompt,
 * and update() plays the fade when acts() accepts the E key.
 */
#include "game/scene_flow/chapter_doors.h"

#include "engine/core/registry.h"
#include "game/common/named_input.h"
#include "game/scene_flow/flow_helpers.h"

namespace game {

void ChapterDoor::describe(engine::Describe& d) {
    d.field("Range", &ChapterDoor::Range)
        .field("Panel", &ChapterDoor::Panel)
        .field("panel_Foo", &ChapterDoor::panel_Foo)
        .field("anim_Foo", &ChapterDoor::anim_Foo);
}

void ChapterDoor::start() {
    flow::setActive(Panel, false);
    // Must precede any update(), which plays the clip on anim_Foo.
    flow::findFadePanel(*this, row_.panelTag, panel_Foo, anim_Foo);
}

void ChapterDoor::update() {
    if (!acts(inputs::KeyE.pressed())) return;
    flow::setActive(Panel, false);
    flow::playClip(anim_Foo, row_.clip);
}

}  // namespace game
