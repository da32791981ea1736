/*
 * Collects clicks on on-screen keys into a string and opens the gate once that string equals the
 * code. Drawing and logic are separate passes that meet in shared fields: `onGUI` appends to
 * `input`, while `update` compares it each frame and sets `doorOpen`. From then on `doorOpen`
 * stops both the drawing and the toggling, and `b` limits the opening work to a single run.
 * `start` has to find the gate's animation before `update` can play it.
 */
#include "game/world/password_lock.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/ui/gui.h"

namespace game {

namespace {

struct KeypadKey {
    engine::ui::Rect rect;
    const char* label;
    const char* digit;  ///< appended when clicked; nullptr for "clear"
};

// Drawn in this order; the zero key's label is half the size of the other digits.
const KeypadKey kKeys[] = {
    {{700, 140, 200, 200}, "<size=100>1</size>", "1"},
    {{900, 140, 200, 200}, "<size=100>2</size>", "2"},
    {{1100, 140, 200, 200}, "<size=100>3</size>", "3"},
    {{700, 340, 200, 200}, "<size=100>4</size>", "4"},
    {{900, 340, 200, 200}, "<size=100>5</size>", "5"},
    {{1100, 340, 200, 200}, "<size=100>6</size>", "6"},
    {{700, 540, 200, 200}, "<size=100>7</size>", "7"},
    {{900, 540, 200, 200}, "<size=100>8</size>", "8"},
    {{1100, 540, 200, 200}, "<size=100>9</size>", "9"},
    {{700, 740, 200, 200}, "<size=50>0</size>", "0"},
    {{900, 740, 400, 200}, "<size=50>clear</size>", nullptr},
};

}  // namespace

void passwordLock::describe(engine::Describe& d) {
    d.field("curPassword", &passwordLock::curPassword)
        .field("input", &passwordLock::input)
        .field("onTrigger", &passwordLock::onTrigger)
        .field("doorOpen", &passwordLock::doorOpen)
        .field("keypadScreen", &passwordLock::keypadScreen)
        .field("range", &passwordLock::range)
        .field("c", &passwordLock::c)
        .field("cube", &passwordLock::cube);
}

void passwordLock::start() {
    a5 = scene().findWithTag("a6");
    a6 = a5 ? a5->getComponent<engine::Animation>() : nullptr;
    cube->setActive(true);
}

void passwordLock::left(engine::Collider&) {
    keypadScreen = false;
    input.clear();
}

void passwordLock::update() {
    // The whole string must match: with code "123", typing 4 first gives "4123", which stays shut
    // until the input is emptied.
    if (input == curPassword) doorOpen = true;
    if (doorOpen) {
        if (b) {
            cube->setActive(false);
            a6->play("passwordGate");
            b = false;
        }
        return;
    }
    // Uses a press rather than a held key because each firing flips `c`.
    if (range && inputs::E.pressed().fired(engine::Behaviour::input())) {
        c = !c;
        keypadScreen = c;
    }
}

engine::Mat4 passwordLock::keypadMatrix(const engine::ui::Gui& gui) {
    const float sx = float(gui.screenWidth()) / kCanvasWidth, sy = float(gui.screenHeight()) / kCanvasHeight;
    const engine::Mat4 stretch = glm::scale(engine::Mat4(1.f), engine::Vec3(sx, sy, 1.f));
    // Where the keys would be closer than a comfortable finger's pitch (a small dense phone), the keypad
    // is drawn larger about its middle.
    const float pitch = kKeyPitch * std::min(sx, sy);
    // `k` is at least 1, so the keypad is enlarged but not shrunk, and the 1e-3 floor prevents
    // division by zero. On a 980 x 540 screen both scales are 0.5 and the pitch is 100; if 12 mm
    // measured 150 there, `k` would be 1.5.
    const float k = std::max(1.f, gui.mm(kMinPitchMm) / std::max(pitch, 1e-3f));
    if (k == 1.f) return stretch;
    const engine::Vec3 mid(kKeypadMiddleX * sx, kKeypadMiddleY * sy, 0.f);
    // Applied right to left: stretch, move the middle to the origin, enlarge, move back. In that
    // example x = 700 becomes 350, then 275, while the middle stays at 500.
    return glm::translate(engine::Mat4(1.f), mid) * glm::scale(engine::Mat4(1.f), engine::Vec3(k, k, 1.f)) *
           glm::translate(engine::Mat4(1.f), -mid) * stretch;
}

void passwordLock::onGUI() {
    if (doorOpen) return;
    auto* gui = engine().service<engine::ui::Gui>();
    if (!gui) return;
    const engine::Mat4 m = keypadMatrix(*gui);
    gui->setMatrix(m);
    if (!keypadScreen) return;
    // Each key keeps half the gap inside its place on the grid, so neighbours stay a gap apart.
    const float insetX = gui->mm(kKeyGapMm) * 0.5f / std::abs(m[0][0]);
    // Dividing by the matrix scale cancels the scaling applied when drawing, so the gap keeps its
    // physical size.
    const float insetY = gui->mm(kKeyGapMm) * 0.5f / std::abs(m[1][1]);
    gui->beginHorizontal();
    gui->flexibleSpace();
    for (const KeypadKey& k : kKeys)
        if (gui->button({k.rect.x + insetX, k.rect.y + insetY, k.rect.w - 2 * insetX, k.rect.h - 2 * insetY},
                        k.label)) {
            if (k.digit)
                input += k.digit;
            else
                input.clear();
        }
    gui->flexibleSpace();
    gui->endHorizontal();
}

}  // namespace game
