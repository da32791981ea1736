/*
 * Passes a Rigidbody component's settings, velocities and forces on to a Bullet body owned by the
 * physics world. Enabling the component registers it and disabling it removes it; `rigid` is the
 * link between the two and is null while unregistered. Mass and kinematic changes only mark the
 * body for rebuilding. Gravity, drag, velocity and force calls go through dynamicBody, which
 * builds pending changes first and gives nullptr for a kinematic or unregistered body, so setters
 * then leave Bullet alone and velocity getters return zero.
 */
#include "engine/physics/rigidbody.h"

#include "engine/core/registry.h"
#include "world.h"

namespace engine {

using physics::detail::bt;
using physics::detail::Rigid;
using physics::detail::vec;

namespace {
// The live, dynamic Bullet body of `r` (pending changes built first), or nullptr.
btRigidBody* dynamicBody(Rigid* r) {
    if (!r) return nullptr;
    // Without this, a force added right after setMass would land on a body that the next flush
    // throws away.
    r->world->flush();
    if (!r->body || r->kinematic) return nullptr;
    return r->body.get();
}
}  // namespace

Rigidbody::~Rigidbody() {
    if (rigid) rigid->world->remove(*this);
}

void Rigidbody::onEnable() {
    if (rigid) return;
    if (auto* w = engine().service<PhysicsWorld>()) w->impl().add(*this);
}

void Rigidbody::onDisable() {
    if (rigid) rigid->world->remove(*this);
}

void Rigidbody::onDestroy() {
    onDisable();
}

void Rigidbody::setMass(float kg) {
    mass_ = kg;
    // The velocity survives the rebuild: World::unbuildRigid saves it and buildRigid puts it back.
    if (rigid) rigid->world->changed(*this);
}

void Rigidbody::setKinematic(bool on) {
    if (on == isKinematic_) return;
    isKinematic_ = on;
    // Bullet keeps a body's broadphase group from when it was added: re-add it with the new flags.
    if (rigid) rigid->world->changed(*this);
}

void Rigidbody::setUseGravity(bool on) {
    if (on == useGravity_) return;
    useGravity_ = on;
    if (btRigidBody* b = dynamicBody(rigid)) {
        if (on) {
            b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b->setGravity(bt(rigid->world->gravity()));
        } else {
            b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b->setGravity(btVector3(0, 0, 0));
        }
        // A sleeping body is not integrated, so without waking it would hang in place when gravity
        // comes back.
        b->activate(true);
    }
}

void Rigidbody::setDrag(float d) {
    drag_ = d;
    if (btRigidBody* b = dynamicBody(rigid)) b->setDamping(std::clamp(d, 0.f, 1.f), angularDrag_);
}

Vec3 Rigidbody::velocity() const {
    btRigidBody* b = dynamicBody(rigid);
    return b ? vec(b->getLinearVelocity()) : Vec3(0.f);
}

void Rigidbody::setVelocity(const Vec3& v) {
    if (btRigidBody* b = dynamicBody(rigid)) {
        b->setLinearVelocity(bt(v));
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    btRigidBody* b = dynamicBody(rigid);
    return b ? vec(b->getAngularVelocity()) : Vec3(0.f);
}

void Rigidbody::setAngularVelocity(const Vec3& w) {
    if (btRigidBody* b = dynamicBody(rigid)) {
        b->setAngularVelocity(bt(w));
        b->activate(true);
    }
}

void Rigidbody::addForce(const Vec3& f, ForceMode mode) {
    btRigidBody* b = dynamicBody(rigid);
    if (!b) return;
    switch (mode) {
        case ForceMode::Force:
            b->applyCentralForce(bt(f));
            break;
        case ForceMode::Acceleration:
            // Bullet multiplies a force by the inverse mass, so dividing by it first cancels the
            // mass: at 2 kg the inverse is 0.5, and f = 3 becomes a force of 6 and an acceleration
            // of 3.
            b->applyCentralForce(bt(f) / b->getInvMass());
            break;
        case ForceMode::Impulse:
            b->applyCentralImpulse(bt(f));
            break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + bt(f));
            break;
    }
    b->activate(true);
}

void Rigidbody::addForceAtPosition(const Vec3& f, const Vec3& position, ForceMode mode) {
    btRigidBody* b = dynamicBody(rigid);
    if (!b) return;
    const btVector3 rel = bt(position) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            b->applyForce(bt(f), rel);
            break;
        case ForceMode::Acceleration:
            b->applyForce(bt(f) / b->getInvMass(), rel);
            break;
        case ForceMode::Impulse:
            b->applyImpulse(bt(f), rel);
            break;
        case ForceMode::VelocityChange:
            // The centre gains f in velocity whatever the mass, but the spin still depends on the
            // body's inertia.
            b->applyImpulse(bt(f) / b->getInvMass(), rel);
            break;
    }
    b->activate(true);
}

bool Rigidbody::isSleeping() const {
    btRigidBody* b = dynamicBody(rigid);
    return b && !b->isActive();
}

void Rigidbody::describe(Describe& d) {
    d.field("mass", &Rigidbody::mass_)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("drag", &Rigidbody::drag_)
        .field("angularDrag", &Rigidbody::angularDrag_);
}

}  // namespace engine
