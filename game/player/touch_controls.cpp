/*
 * Turns pointer events into state that other components poll. A press arms the field, its update()
 * measures how far the pointer moved since the last frame, and touchFPS copies that drag into
 * RigidFirstPerson::lookInput, which lateUpdate() applies later in the frame.
 */
#include "game/player/touch_controls.h"

#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "game/player/rigid_first_person.h"

namespace game {

void FixedTouchField::onPointerDown(const engine::ui::PointerEvent& e) {
    Pressed = true;
    PointerId = e.pointerId;
    // Measuring from the press point keeps the first drag from including the distance to where the
    // previous one ended.
    PointerOld = e.position;
}

void FixedTouchField::onPointerUp(const engine::ui::PointerEvent&) {
    Pressed = false;
}

void FixedTouchField::update() {
    if (!Pressed) {
        // Without this reset the look would keep turning by the last drag after release.
        TouchDist = engine::Vec2(0.f);
        return;
    }
    // The pointer id indexes the current touch list; anything outside it is the mouse.
    const auto& touches = input().touches();
    engine::Vec2 now;
    if (PointerId >= 0 && PointerId < static_cast<int>(touches.size()))
        now = touches[static_cast<std::size_t>(PointerId)].position;
    else
        now = input().mousePosition();
    const engine::Vec2 d = now - PointerOld;
    // Screen positions grow downward; the drag reads upward-positive.
    TouchDist = engine::Vec2(d.x, -d.y);
    // Makes the next drag relative to this frame. Moving from (100, 200) to (110, 180) reports
    // (10, 20), and holding still there then reports zero.
    PointerOld = now;
}

void FixedTouchField::describe(engine::Describe& d) {
    d.field("TouchDist", &FixedTouchField::TouchDist)
        .field("PointerOld", &FixedTouchField::PointerOld)
        .field("PointerId", &FixedTouchField::PointerId)
        .field("Pressed", &FixedTouchField::Pressed);
}

void touchFPS::start() {
    fps_ = gameObject().getComponent<RigidFirstPerson>();
}

void touchFPS::update() {
    fps_->lookInput = TouchField->TouchDist;
}

void touchFPS::describe(engine::Describe& d) {
    d.field("TouchField", &touchFPS::TouchField);
}

void FixedButton::onPointerDown(const engine::ui::PointerEvent&) {
    Pressed = true;
}
void FixedButton::onPointerUp(const engine::ui::PointerEvent&) {
    Pressed = false;
}
void FixedButton::describe(engine::Describe& d) {
    d.field("Pressed", &FixedButton::Pressed);
}

}  // namespace game
