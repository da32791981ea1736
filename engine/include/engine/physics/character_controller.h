#pragma once
// The character capsule: an upright capsule moved only by `move`, which slides along walls, climbs steps
// up to stepOffset and slopes up to slopeLimit, and reports where it touched. It is a collider: triggers
// see it enter and leave, rays and other movers hit it.

#include <cstdint>

#include "engine/physics/collider.h"

namespace engine {

class CharacterController;
class Rigidbody;

/// Where the last move touched something; combinable bits.
enum CollisionFlags : std::uint8_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4
};

/// One collider touched during a move, handed to onControllerColliderHit of the capsule's behaviours.
/// The pointers are valid during the call.
struct ControllerHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;
    /// The other collider's rigid body, or nullptr.
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0.f};
    Vec3 normal{0.f};
    /// Unit direction and length of the whole requested move.
    Vec3 moveDirection{0.f};
    float moveLength = 0;
    GameObject& gameObject() const { return collider->gameObject(); }
};

class CharacterController : public Collider {
public:
    CharacterController() : Collider(Shape::Capsule) {}

    /// Moves by `motion` (world units) with collide-and-slide; returns the CollisionFlags bits touched.
    /// Sends onControllerColliderHit to the object's behaviours once per collider touched.
    std::uint8_t move(const Vec3& motion);
    /// Touched something below during the last move.
    bool isGrounded() const { return (flags_ & CollisionBelow) != 0; }
    std::uint8_t collisionFlags() const { return flags_; }
    /// The last move's actual displacement over the time step it was made in (units/s).
    const Vec3& velocity() const { return velocity_; }

    float radius() const { return radius_; }
    void setRadius(float r);
    /// Total height, caps included (never less than twice the radius).
    float height() const { return height_; }
    void setHeight(float h);
    float stepOffset() const { return stepOffset_; }
    void setStepOffset(float s) { stepOffset_ = s; }
    /// Steepest walkable slope in degrees.
    float slopeLimit() const { return slopeLimit_; }
    void setSlopeLimit(float deg) { slopeLimit_ = deg; }
    /// Gap kept between the capsule and what it touches.
    float skinWidth() const { return skinWidth_; }
    void setSkinWidth(float s) { skinWidth_ = s; }
    /// Moves shorter than this are not made (the flags of such a move are none).
    float minMoveDistance() const { return minMoveDistance_; }

    static void describe(Describe& d);

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    float stepOffset_ = 0.3f;
    float slopeLimit_ = 45.f;
    float skinWidth_ = 0.08f;
    float minMoveDistance_ = 0.001f;
    std::uint8_t flags_ = CollisionNone;
    Vec3 velocity_{0.f};
};

}  // namespace engine
