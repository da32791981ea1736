#pragma once
// The physics service (engine.service<PhysicsWorld>()): gravity, ray and sphere casts, overlap tests.
// The physics system steps it once per fixed step: colliders follow moved transforms, bodies are
// simulated, then trigger enter/leave callbacks run.

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"

namespace engine {

class Engine;
class GameObject;
class Rigidbody;
namespace physics::detail {
class World;
}

/// No distance limit for a cast.
inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

/// Whether a query sees trigger colliders.
enum class QueryTriggers { Ignore, Collide };

/// The nearest hit of a ray or sphere cast.
struct RaycastHit {
    /// The collider hit.
    Collider* collider = nullptr;
    /// Its object.
    GameObject* gameObject = nullptr;
    /// Along the cast, from its origin.
    float distance = 0;
    /// Where the cast touched it, world units.
    Vec3 point{0.f};
    /// The surface normal there (unit length, facing the cast).
    Vec3 normal{0.f};
    /// The hit collider's rigid body, or nullptr.
    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
};

/// The scene's collision world: one per engine, set up by the physics module.
class PhysicsWorld {
public:
    /// An empty world serving `engine` (gravity 0, -9.81, 0 until a scene sets its own).
    explicit PhysicsWorld(Engine& engine);
    /// Frees the world and its Bullet state.
    ~PhysicsWorld();
    /// Not copyable: colliders point at their world.
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The engine's world; throws std::runtime_error when the physics module is not installed.
    static PhysicsWorld& of(Engine& engine);

    /// Gravity in units/s² (the loaded scene's).
    Vec3 gravity() const;
    /// Sets gravity (units/s²); applies from the next fixed step.
    void setGravity(const Vec3& g);

    /// Nearest collider along the ray within maxDistance. A collider that contains the origin is not hit.
    std::optional<RaycastHit> raycast(const Vec3& origin, const Vec3& direction,
                                      float maxDistance = kInfinity, LayerMask layers = kDefaultRaycastLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);
    /// Nearest collider swept by a sphere; colliders the sphere overlaps at its start are not hit.
    std::optional<RaycastHit> sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                         float maxDistance = kInfinity,
                                         LayerMask layers = kDefaultRaycastLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    /// Colliders overlapping a sphere / an oriented box (half extents).
    std::vector<Collider*> overlapSphere(const Vec3& center, float radius, LayerMask layers = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Collide);
    /// Colliders overlapping an oriented box of `halfExtents` (world units) around `center`.
    std::vector<Collider*> overlapBox(const Vec3& center, const Vec3& halfExtents,
                                      const Quat& rotation = Quat(1, 0, 0, 0), LayerMask layers = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);

    /// Marks the colliders of `object` as moving ones for triggers (the nav module does this for its
    /// agents' objects); counted, so call it once with true and once with false.
    void setDriven(GameObject& object, bool driven);

    /// One fixed step of `dt` seconds (the physics system calls it).
    void step(float dt);
    /// How many colliders are in the world.
    std::size_t colliderCount() const;

    // Engine internals.
    physics::detail::World& impl() { return *w_; }

private:
    std::unique_ptr<physics::detail::World> w_;
};

}  // namespace engine
