/*
 * The public face of the physics world: converts engine vectors to Bullet's, forwards each call to
 * the internal World, and turns hits back into engine types. The queries flush pending collider
 * changes before they test, so a query can do building work as well as reading. The trigger option
 * reaches World as a plain bool.
 */
#include "engine/physics/physics_world.h"

#include <stdexcept>

#include "world.h"

namespace engine {

using physics::detail::bt;
using physics::detail::Hit;
using physics::detail::vec;

namespace {
std::optional<RaycastHit> toHit(const std::optional<Hit>& h) {
    if (!h) return std::nullopt;
    RaycastHit r;
    r.collider = h->body->collider;
    r.gameObject = &r.collider->gameObject();
    // Already a distance here, despite the name: rays measure along a unit direction, and
    // sphereCast scales its fraction by the cast length, so 0.25 of a 20-unit cast gives 5.
    r.distance = h->fraction;
    r.point = vec(h->point);
    r.normal = vec(h->normal);
    return r;
}
}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) : w_(std::make_unique<physics::detail::World>(engine)) {}
// Defined where World is a complete type, as the unique_ptr needs to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::of(Engine& engine) {
    auto* w = engine.service<PhysicsWorld>();
    if (!w) throw std::runtime_error("the physics module is not installed");
    return *w;
}

Vec3 PhysicsWorld::gravity() const {
    return w_->gravity();
}
void PhysicsWorld::setGravity(const Vec3& g) {
    w_->setGravity(g);
}

// The direction need not be unit length, but one shorter than about 0.001 hits nothing. A negative
// maxDistance counts as 0, an infinite one as 1e6. A box, sphere or capsule that contains the
// origin is not hit.
std::optional<RaycastHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                LayerMask layers, QueryTriggers triggers) {
    return toHit(
        w_->raycast(bt(origin), bt(direction), maxDistance, layers, triggers == QueryTriggers::Collide));
}

// Colliders the sphere already overlaps at its start are skipped. An infinite maxDistance becomes
// 1e5 here.
std::optional<RaycastHit> PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                                   float maxDistance, LayerMask layers,
                                                   QueryTriggers triggers) {
    return toHit(w_->sphereCast(bt(origin), radius, bt(direction), maxDistance, layers,
                                triggers == QueryTriggers::Collide));
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius, LayerMask layers,
                                                   QueryTriggers triggers) {
    // Negated so that a NaN radius returns nothing too.
    if (!(radius > 0)) return {};
    btSphereShape s(radius);
    return w_->overlap(s, btTransform(btQuaternion::getIdentity(), bt(center)), layers,
                       triggers == QueryTriggers::Collide);
}

std::vector<Collider*> PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& rotation, LayerMask layers,
                                                QueryTriggers triggers) {
    // Half extents lose their sign and get a small minimum, so flat boxes keep some thickness:
    // (-2, 0, 1) is tested as (2, 0.0001, 1).
    btBoxShape s(bt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))));
    return w_->overlap(s, btTransform(bt(rotation), bt(center)), layers, triggers == QueryTriggers::Collide);
}

void PhysicsWorld::setDriven(GameObject& object, bool driven) {
    w_->setDriven(object, driven);
}
void PhysicsWorld::step(float dt) {
    w_->step(dt);
}
std::size_t PhysicsWorld::colliderCount() const {
    return w_->count();
}

}  // namespace engine
