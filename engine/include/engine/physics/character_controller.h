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
    /// The capsule that moved.
    CharacterController* controller = nullptr;
    /// The collider it touched.
    Collider* collider = nullptr;
    /// The other collider's rigid body, or nullptr.
    Rigidbody* rigidbody = nullptr;
    /// Contact point, world units.
    Vec3 point{0.f};
    /// Surface normal at the contact (unit length, pointing at the capsule).
    Vec3 normal{0.f};
    /// Unit direction and length of the whole requested move.
    Vec3 moveDirection{0.f};
    /// Length of the requested move, world units.
    float moveLength = 0;
    /// The touched collider's object.
    GameObject& gameObject() const { return collider->gameObject(); }
};

/// The player's capsule: moved by move() with collide-and-slide, not by the simulation.
class CharacterController : public Collider {
public:
    /// A capsule of radius 0.5 and height 2.
    CharacterController() : Collider(Shape::Capsule) {}

    /// Moves by `motion` (world units) with collide-and-slide; returns the CollisionFlags bits touched.
    /// Sends onControllerColliderHit to the object's behaviours once per collider touched.
    std::uint8_t move(const Vec3& motion);
    /// Touched something below during the last move.
    bool isGrounded() const { return (flags_ & CollisionBelow) != 0; }
    /// The CollisionFlags bits of the last move.
    std::uint8_t collisionFlags() const { return flags_; }
    /// The last move's actual displacement over the time step it was made in (units/s).
    const Vec3& velocity() const { return velocity_; }

    /// Radius in world units (default 0.5).
    float radius() const { return radius_; }
    /// Sets the radius; applies from the next move.
    void setRadius(float r);
    /// Total height, caps included (never less than twice the radius).
    float height() const { return height_; }
    /// Sets the height; applies from the next move.
    void setHeight(float h);
    /// Highest step climbed without jumping, world units (default 0.3).
    float stepOffset() const { return stepOffset_; }
    /// Sets the step height (world units, 0 or more).
    void setStepOffset(float s) { stepOffset_ = s; }
    /// Steepest walkable slope in degrees.
    float slopeLimit() const { return slopeLimit_; }
    /// Sets the slope limit (degrees, 0..90; default 45).
    void setSlopeLimit(float deg) { slopeLimit_ = deg; }
    /// Gap kept between the capsule and what it touches.
    float skinWidth() const { return skinWidth_; }
    /// Sets the gap (world units; default 0.08).
    void setSkinWidth(float s) { skinWidth_ = s; }
    /// Moves shorter than this are not made (the flags of such a move are none).
    float minMoveDistance() const { return minMoveDistance_; }

    /// Its scene fields: center, layer, radius, height, stepOffset, slopeLimit, skinWidth, minMoveDistance.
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
