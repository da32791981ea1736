/*
 * Implements exits that load a scene and zones that only play a fade. PromptExit and OverlayExit
 * load row_.scene as soon as acts() accepts their input, while SlideshowExit first runs a timed
 * routine. There, plot() and update() work together through flags: c requests the routine, a
 * releases the darken clip and d releases the scene load. The fall zones wait for a flag and then
 * play their clip on the animation looked up in start().
 */
#include "game/scene_flow/direct_exits.h"

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "game/common/key_object.h"
#include "game/scene_flow/flow_helpers.h"

namespace game {

// --- prompt exits -----------------------------------------------------------------------------------

void PromptExit::describeRow(engine::Describe& d, const PromptExitRow& row) {
    d.field("range", &PromptExit::range).field("ui", &PromptExit::ui);
    // The described fields depend on the row's kind: Title has two, Prompt three and Locked four.
    if (row.kind != PromptExitRow::Kind::Title) d.field("ui2", &PromptExit::ui2);
    if (row.kind == PromptExitRow::Kind::Locked) d.field("Key", &PromptExit::Key);
}

void PromptExit::start() {
    flow::setActive(ui, false);
    if (row_.kind != PromptExitRow::Kind::Title) flow::setActive(ui2, false);
}

void PromptExit::left(engine::Collider&) {
    // The prompt kinds hide ui through the zone; the title exit never showed it on entering but hides it
    // on leaving all the same.
    if (row_.kind == PromptExitRow::Kind::Title) flow::setActive(ui, false);
}

void PromptExit::update() {
    switch (row_.kind) {
        case PromptExitRow::Kind::Prompt:
            if (acts(row_.input)) {
                // Swaps the prompt for ui2 before the load is requested.
                flow::setActive(ui, false);
                flow::setActive(ui2, true);
                flow::load(*this, row_.scene);
            }
            break;
        case PromptExitRow::Kind::Locked:
            // Before the key is taken, ui is shown in range and the input does nothing. Once it is
            // taken, ui is hidden every frame and the input opens the exit.
            if (keyTaken(Key)) {
                flow::setActive(ui, false);
                if (acts(row_.input)) {
                    flow::setActive(ui2, true);
                    flow::load(*this, row_.scene);
                }
            } else if (range) {
                flow::setActive(ui, true);
            }
            break;
        case PromptExitRow::Kind::Title:
            if (acts(row_.input)) {
                // This kind does not use ui2, so ui itself is what appears when the load starts.
                flow::setActive(ui, true);
                flow::load(*this, row_.scene);
            }
            break;
    }
}

// --- overlay exits ----------------------------------------------------------------------------------

void OverlayExit::describe(engine::Describe& d) {
    d.field("load", &OverlayExit::load).field("range", &OverlayExit::range);
}

void OverlayExit::start() {
    flow::setActive(load, false);
}

void OverlayExit::update() {
    if (!acts(row_.input)) return;
    flow::setActive(load, true);
    flow::load(*this, row_.scene);
}

// --- slideshow exits --------------------------------------------------------------------------------

void SlideshowExit::describe(engine::Describe& d) {
    d.field("theComb", &SlideshowExit::theComb)
        .field("range", &SlideshowExit::range)
        .field("c", &SlideshowExit::c)
        .field("g", &SlideshowExit::g)
        .field("Panel", &SlideshowExit::Panel)
        .field("Panel1", &SlideshowExit::Panel1)
        .field("Panel2", &SlideshowExit::Panel2)
        .field("Panel3", &SlideshowExit::Panel3)
        .field("a", &SlideshowExit::a)
        .field("b", &SlideshowExit::b)
        .field("Gtra", &SlideshowExit::Gtra)
        .field("Atra", &SlideshowExit::Atra)
        .field("d", &SlideshowExit::d)
        .field("e", &SlideshowExit::e)
        .field("load", &SlideshowExit::load)
        .field("mobile1", &SlideshowExit::mobile1)
        .field("mobile2", &SlideshowExit::mobile2);
}

void SlideshowExit::start() {
    flow::setActive(Panel, false);
    flow::setActive(Panel1, false);
    flow::setActive(Panel2, false);
    flow::setActive(Panel3, false);
    Gtra = scene().findWithTag("Tra");
    // Atra comes from the object tagged "Tra", so the lookup has to come first and the scene must
    // contain such an object.
    Atra = (*Gtra).getComponent<engine::Animation>();
    flow::setActive(load, false);
}

void SlideshowExit::update() {
    // The held state can be true for many frames; repeating this block changes nothing, since c
    // simply stays set.
    if (acts(inputs::E.held())) {
        if (row_.takesComb) flow::setActive(theComb, false);
        c = true;
    }
    // c is not cleared here, so g, which plot() sets before its first wait, is what prevents a
    // second slideshow.
    if (c && !g) startRoutine(plot());
    if (a && b) {
        // Clearing b makes the darkening a one-time step although a stays true. The mobile objects
        // are hidden for the length of the slideshow.
        b = false;
        flow::playClip(Atra, kDarkenClip);
        flow::setActive(mobile1, false);
        flow::setActive(mobile2, false);
    }
    if (d && e) {
        flow::setActive(load, true);
        flow::load(*this, row_.scene);
        flow::setActive(mobile1, true);
        flow::setActive(mobile2, true);
        // d stays true after the last panel, so clearing e is what keeps the load from being
        // requested again on the next frame.
        e = false;
    }
}

engine::Routine SlideshowExit::plot() {
    // Counted from the start, the darkening is released at 0.5 s, the four panels appear at 2.5,
    // 7.5, 12.5 and 17.5 s, and d is set at 22.5 s. Each panel is hidden in the same step that
    // shows the next, so they do not overlap.
    g = true;
    co_await engine::seconds(0.5);
    a = true;
    co_await engine::seconds(2.0);
    flow::setActive(Panel, true);
    co_await engine::seconds(5.0);
    flow::setActive(Panel, false);
    flow::setActive(Panel1, true);
    co_await engine::seconds(5.0);
    flow::setActive(Panel1, false);
    flow::setActive(Panel2, true);
    co_await engine::seconds(5.0);
    flow::setActive(Panel2, false);
    flow::setActive(Panel3, true);
    co_await engine::seconds(5.0);
    flow::setActive(Panel3, false);
    d = true;
}

// --- fall zones -------------------------------------------------------------------------------------

void Earthbound_Collider::describe(engine::Describe& d) {
    d.field("panel4D", &Earthbound_Collider::panel4D)
        .field("anim_4D", &Earthbound_Collider::anim_4D)
        .field("a", &Earthbound_Collider::a);
}

void Earthbound_Collider::start() {
    flow::findFadePanel(*this, kPanelTag, panel4D, anim_4D);
}

void Earthbound_Collider::update() {
    // The flag is not cleared here, so the call repeats every frame while a is set.
    if (a) flow::playClip(anim_4D, kClip);
}

void fallToDeath::describe(engine::Describe& d) {
    d.field("magic", &fallToDeath::magic)
        .field("panelmd", &fallToDeath::panelmd)
        .field("Panel", &fallToDeath::Panel)
        .field("anim_md", &fallToDeath::anim_md);
}

void fallToDeath::start() {
    flow::findFadePanel(*this, kPanelTag, panelmd, anim_md);
}

void fallToDeath::update() {
    if (!magic) return;
    flow::playClip(anim_md, kClip);
    // Runs on every frame with magic set, so Panel is hidden again even if something else shows
    // it.
    flow::setActive(Panel, false);
}

}  // namespace game
