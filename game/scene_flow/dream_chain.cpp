/*
 * Runs the twirl exits as a chain of flags: an entry starts `menu`, a later press starts the
 * twirl, and the fade follows once press and wait are both done. `start` has to fill `dd1` and
 * `anim` before `update` plays anything on them. The step flags `c`, `d` and `e` are not cleared
 * here, so the chain only moves forward.
 */
#include "game/scene_flow/dream_chain.h"

#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "game/common/key_object.h"
#include "game/common/named_input.h"
#include "game/scene_flow/flow_helpers.h"

namespace game {

void TwirlExit::describeRow(engine::Describe& dd, const TwirlExitRow& row) {
    dd.field("Panel", &TwirlExit::Panel);
    if (row.keyAndKill) dd.field("Key", &TwirlExit::Key).field("kill", &TwirlExit::kill);
    dd.field("d1", &TwirlExit::d1)
        .field("dd1", &TwirlExit::dd1)
        .field("a", &TwirlExit::a)
        .field("b", &TwirlExit::b)
        .field("c", &TwirlExit::c)
        .field("magic", &TwirlExit::magic)
        .field(row.panelField, &TwirlExit::panel)
        .field(row.animField, &TwirlExit::anim)
        .field("d", &TwirlExit::d)
        .field("e", &TwirlExit::e)
        .field("f", &TwirlExit::f);
}

void TwirlExit::start() {
    flow::setActive(Panel, false);
    d1 = findPlayer(*this);
    dd1 = (*d1).getComponent<engine::Animation>();
    a = false;
    flow::findFadePanel(*this, row_.panelTag, panel, anim);
}

void TwirlExit::entered(engine::Collider&) {
    startRoutine(menu());
}

engine::Routine TwirlExit::menu() {
    a = true;
    co_await engine::seconds(kTwirlWait);
    e = true;
}

void TwirlExit::update() {
    if (acts(inputs::KeyE.pressed()) && c && (!row_.keyAndKill || keyTaken(Key))) {
        dd1->play(kTwirlClip);
        flow::setActive(Panel, false);
        if (row_.keyAndKill) flow::removeOnce(*this, kill, killRemoved_);
        d = true;
    }
    // Sits below the press check, so a `c` set here is first seen by the next update; `b` makes
    // this step run once.
    if (a && b) {
        b = false;
        c = true;
    }
    // With a press 1 s after the first entry, `d` waits for `e` until 3 s; with a press at 5 s,
    // the fade is asked for in the same update.
    if (d && e && f) {
        flow::playClip(anim, row_.clip);
        f = false;
    }
}

void d35ToD4::describe(engine::Describe& d) {
    d.field("paneld1d2", &d35ToD4::paneld1d2).field("anim_d1d2", &d35ToD4::anim_d1d2);
}

void d35ToD4::start() {
    flow::findFadePanel(*this, "paneld1d2", paneld1d2, anim_d1d2);
}

void d35ToD4::update() {
    if (inputs::KeySpace.pressed().fired(input())) flow::playClip(anim_d1d2, kClip);
}

}  // namespace game
