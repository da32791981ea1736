#pragma once
// A simulated body: the colliders on its own object (non-trigger ones) make its shape. Dynamic bodies
// fall and collide; kinematic ones follow their transform (also when parented to a moving object) and
// push dynamic ones without being pushed.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Describe;
namespace physics::detail {
struct Rigid;
class World;
}  // namespace physics::detail

/// How addForce applies its vector: Force (N, over the next step, mass-scaled), Acceleration (over
/// the next step, ignores mass), Impulse (N·s, at once), VelocityChange (m/s, at once, ignores mass).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// A body the simulation moves (forces, gravity, collisions), carrying its object and the colliders on it and
/// below.
class Rigidbody : public Component {
public:
    /// Leaves the physics world if still in it.
    ~Rigidbody() override;

    /// Mass in kg (default 1).
    float mass() const { return mass_; }
    /// Sets the mass (kg); applies from the next fixed step.
    void setMass(float kg);
    /// Kinematic bodies are moved only by their transform; forces and velocity do nothing.
    bool isKinematic() const { return isKinematic_; }
    /// Switches kinematic (default off); applies from the next fixed step.
    void setKinematic(bool on);
    /// Whether the scene's gravity pulls it (default true).
    bool useGravity() const { return useGravity_; }
    /// Switches gravity for this body; from the next fixed step.
    void setUseGravity(bool on);
    /// Linear damping, 0..1 per second (default 0; larger values are taken as 1).
    float drag() const { return drag_; }
    /// Sets the linear damping (0..1); from the next fixed step.
    void setDrag(float d);
    /// Angular damping (default 0.05).
    float angularDrag() const { return angularDrag_; }

    /// Linear velocity in units/s (zero for kinematic bodies and bodies not in the world).
    Vec3 velocity() const;
    /// Sets the linear velocity (units/s) and wakes the body; nothing for kinematic bodies.
    void setVelocity(const Vec3& v);
    /// Angular velocity in radians/s, world axes.
    Vec3 angularVelocity() const;
    /// Sets the angular velocity (radians/s) and wakes the body.
    void setAngularVelocity(const Vec3& w);
    /// Applies `force` at the centre of mass, as `mode` says; wakes the body.
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Applies `force` at a world point, which also turns the body.
    void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    /// Whether the simulation has put the body to rest.
    bool isSleeping() const;

    /// Joins the physics world (from the next step).
    void onEnable() override;
    /// Leaves the physics world.
    void onDisable() override;
    /// Leaves the physics world for good.
    void onDestroy() override;
    /// Its scene fields: mass, drag, angularDrag, useGravity, isKinematic.
    static void describe(Describe& d);

private:
    friend class physics::detail::World;
    // The physics world's record of this body (null while it is not in the world).
    physics::detail::Rigid* rigid = nullptr;
    float mass_ = 1.f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
};

}  // namespace engine
