#pragma once
// Small touch components: a screen area that reports the finger's drag per frame (FixedTouchField), the
// glue that feeds that drag into the rigid-body controller's look (touchFPS), and a screen button that
// reports whether it is held (FixedButton).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/components.h"

namespace engine {
class Describe;
}

namespace game {

/// Drag of the finger (or mouse) that pressed this UI area, in screen pixels per frame (y grows upward
/// so a drag up reads positive, as the look expects).
class FixedTouchField final : public engine::Behaviour, public engine::ui::PointerHandler {
public:
    engine::Vec2 TouchDist{0.f};
    engine::Vec2 PointerOld{0.f};
    bool Pressed = false;

    void update() override;
    void onPointerDown(const engine::ui::PointerEvent& e) override;
    void onPointerUp(const engine::ui::PointerEvent& e) override;
    static void describe(engine::Describe& d);

protected:
    int PointerId = 0;
};

class RigidFirstPerson;

/// Every frame hands the touch field's drag to the rigid-body controller on the same object as its look.
class touchFPS final : public engine::Behaviour {
public:
    engine::Ref<FixedTouchField> TouchField;

    void start() override;
    void update() override;
    static void describe(engine::Describe& d);

private:
    engine::Ref<RigidFirstPerson> fps_;
};

/// A screen button: Pressed while a pointer holds it down.
class FixedButton final : public engine::Behaviour, public engine::ui::PointerHandler {
public:
    bool Pressed = false;

    void onPointerDown(const engine::ui::PointerEvent& e) override;
    void onPointerUp(const engine::ui::PointerEvent& e) override;
    static void describe(engine::Describe& d);
};

}  // namespace game
