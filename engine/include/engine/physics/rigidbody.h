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

class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float kg);
    /// Kinematic bodies are moved only by their transform; forces and velocity do nothing.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }

    /// Linear velocity in units/s (zero for kinematic bodies and bodies not in the world).
    Vec3 velocity() const;
    void setVelocity(const Vec3& v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(const Vec3& w);
    void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    /// Applies `force` at a world point, which also turns the body.
    void addForceAtPosition(const Vec3& force, const Vec3& position, ForceMode mode = ForceMode::Force);
    /// Whether the simulation has put the body to rest.
    bool isSleeping() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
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
