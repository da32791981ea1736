#pragma once
// The rigid-body first-person controller of the scenes that use touchFPS: the player is a dynamic body
// with a capsule collider, walked by the axes "Horizontal"/"Vertical", jumping on "Jump", and looking by
// `lookInput` (set every frame by touchFPS): the body turns about the vertical axis by lookInput.x ×
// horizontalSensitivity degrees, the camera about its horizontal axis by lookInput.y ×
// verticalSensitivity degrees, clamped to minimumPitch..maximumPitch and optionally smoothed.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class CapsuleCollider;
class Describe;
class Rigidbody;
}  // namespace engine

namespace game {

class RigidFirstPerson final : public engine::Behaviour {
public:
    /// The camera object pitched by the look (default: the camera found as for the capsule controllers).
    engine::Ref<engine::GameObject> cam;
    // Walking, in units/s; jumpForce is an upward impulse.
    float forwardSpeed = 8.f;
    float backwardSpeed = 4.f;
    float strafeSpeed = 4.f;
    float jumpForce = 5.f;
    /// Extra distance below the capsule that still counts as standing.
    float groundCheckDistance = 0.05f;
    // Look, in degrees per unit of look input.
    float horizontalSensitivity = 2.f;
    float verticalSensitivity = 2.f;
    bool clampPitch = true;
    float minimumPitch = -90.f;
    float maximumPitch = 90.f;
    /// Eases the body and camera toward the look target at `smoothTime` per second instead of at once.
    bool smooth = false;
    float smoothTime = 5.f;

    /// This frame's look input (touchFPS writes the touch field's drag here).
    engine::Vec2 lookInput{0.f};

    bool grounded() const { return grounded_; }

    void start() override;
    void update() override;
    void lateUpdate() override;
    void fixedUpdate() override;
    static void describe(engine::Describe& d);

private:
    void look(float dt);
    engine::Ref<engine::Rigidbody> body_;
    engine::Ref<engine::CapsuleCollider> capsule_;
    engine::Quat bodyTarget_{1.f, 0.f, 0.f, 0.f};
    engine::Quat camTarget_{1.f, 0.f, 0.f, 0.f};
    bool jump_ = false;
    bool grounded_ = false;
};

}  // namespace game
