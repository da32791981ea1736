/*
 * Mirrors colliders and rigidbodies into a Bullet world, simulates them and reports trigger
 * overlaps. A collider gets a Body and a Rigidbody gets a Rigid; changes set dirty flags on these
 * records, and flush later builds the shapes, then the Bullet bodies that use them. Transforms
 * report movement through transformMoved, which queues the record until the next step. A step
 * flushes, syncs the queue, flushes again for new scales, simulates, writes active dynamic poses
 * back to their transforms, and compares the trigger pairs with the previous ones to send enter
 * and exit events.
 */
#include "world.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine::physics::detail {
namespace {

// Broadphase groups: statics never pair with statics or with character capsules (they sweep instead).
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kCharacterGroup = btBroadphaseProxy::CharacterFilter;

// The offset is scaled in local axes and then rotated: at position (1,0,0), unrotated, with scale
// 2, an offset of (0,1,0) gives a centre of (1,2,0). `upright` drops the rotation of the shape
// only; the centre still swings round with the object.
btTransform poseOf(const Transform& t, const Vec3& offset, bool upright) {
    const Quat r = t.rotation();
    const Vec3 p = t.position() + r * (offset * t.lossyScale());
    return btTransform(upright ? btQuaternion::getIdentity() : bt(r), bt(p));
}

bool finite(const btVector3& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

float maxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

}  // namespace

World::World(Engine& e) : engine_(e) {
    // Bullet's default pools (4,096 contact manifolds and algorithms, some 4 MB zeroed at start) are far
    // more than a scene's few contacts need; past the pool Bullet allocates from the heap, so a smaller
    // one costs the start less and changes nothing else.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    // Bullet keeps raw pointers to these four parts, so they have to outlive the world.
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(bt(gravity_));
    // Static objects only move when their transform does; we update their bounds ourselves.
    world_->setForceUpdateAllAabbs(false);
}

World::~World() {
    for (auto& b : bodies_) {
        unbuild(*b);
        // The transform and the collider can outlive this world, so both links are cut before the
        // record is freed.
        b->transform->unwatch(b.get());
        b->collider->body = nullptr;
    }
    for (auto& r : rigids_) {
        unbuildRigid(*r);
        r->transform->unwatch(r.get());
        r->rb->rigid = nullptr;
    }
}

void Body::transformMoved(Transform&) {
    // The flag keeps a record from being queued twice however often its transform moves between
    // steps; syncMoved clears it.
    if (moved) return;
    moved = true;
    world->moved_.push_back(this);
}

void Rigid::transformMoved(Transform&) {
    if (moved) return;
    moved = true;
    world->movedRigids_.push_back(this);
}

namespace {
// Swap-removes `item` from `list`, keeping every item's `index` its place.
template <class T>
void eraseIndexed(std::vector<std::unique_ptr<T>>& list, T* item) {
    // Removing B from [A, B, C, D] leaves [A, D, C] with D's index set to 1. The pop destroys the
    // item, so callers must be done with it by then. The index check makes a call for an item that
    // is not in the list do nothing.
    const std::size_t i = item->index;
    if (i >= list.size() || list[i].get() != item) return;
    std::swap(list[i], list.back());
    list[i]->index = i;
    list.pop_back();
}
}  // namespace

// ---- registration -------------------------------------------------------------------------------

Rigid* World::rigidFor(const Collider& c) const {
    Rigidbody* rb = c.attachedRigidbody();
    // A Rigidbody that is not registered has no Rigid, so its colliders are treated as if it were
    // absent.
    return rb ? rb->rigid : nullptr;
}

// Reads `role` and `rigid`, so build sets both before calling it. Movers are the bodies that
// updateTriggers starts its search from.
bool World::isMover(const Body& b) const {
    if (b.role == Role::Controller || b.rigid) return true;
    return driven_.count(b.collider->gameObject().slotIndex()) != 0;
}

void World::add(Collider& c) {
    if (c.body) return;
    auto b = std::make_unique<Body>();
    b->world = this;
    b->collider = &c;
    b->transform = &c.transform();
    b->id = nextId_++;
    b->index = bodies_.size();
    b->transform->watch(b.get());
    c.body = b.get();
    bodies_.push_back(std::move(b));
    dirty_ = true;
}

void World::remove(Collider& c) {
    Body* b = c.body;
    if (!b) return;
    // The pair list holds raw Body pointers, so it must let go of this one before the record is
    // freed.
    dropPairs(*b);
    if (b->rigid) {
        // The body's compound refers to this shape: take the body out until it is rebuilt.
        auto& parts = b->rigid->parts;
        parts.erase(std::remove(parts.begin(), parts.end(), b), parts.end());
        unbuildRigid(*b->rigid);
        b->rigid->dirty = true;
        dirty_ = true;
    }
    unbuild(*b);
    b->transform->unwatch(b);
    // The queue holds raw pointers too; an entry left behind would be read by the next syncMoved
    // after the record is gone.
    if (b->moved) moved_.erase(std::remove(moved_.begin(), moved_.end(), b), moved_.end());
    c.body = nullptr;
    eraseIndexed(bodies_, b);
}

void World::changed(Collider& c) {
    if (!c.body) return;
    c.body->dirty = true;
    if (c.body->rigid) c.body->rigid->dirty = true;
    dirty_ = true;
}

void World::add(Rigidbody& rb) {
    if (rb.rigid) return;
    auto r = std::make_unique<Rigid>();
    r->world = this;
    r->rb = &rb;
    r->transform = &rb.transform();
    r->index = rigids_.size();
    r->transform->watch(r.get());
    rb.rigid = r.get();
    rigids_.push_back(std::move(r));
    // Colliders of this object and below now move with the body.
    for (auto& b : bodies_)
        if (b->collider->attachedRigidbody() == &rb) b->dirty = true;
    dirty_ = true;
}

void World::remove(Rigidbody& rb) {
    Rigid* r = rb.rigid;
    if (!r) return;
    for (Body* p : r->parts) p->rigid = nullptr;
    for (auto& b : bodies_)
        if (b->rigid == r) {
            unbuild(*b);
            b->rigid = nullptr;
            b->dirty = true;
        }
    unbuildRigid(*r);
    r->transform->unwatch(r);
    if (r->moved)
        movedRigids_.erase(std::remove(movedRigids_.begin(), movedRigids_.end(), r), movedRigids_.end());
    rb.rigid = nullptr;
    eraseIndexed(rigids_, r);
    dirty_ = true;
}

void World::changed(Rigidbody& rb) {
    if (!rb.rigid) return;
    rb.rigid->dirty = true;
    dirty_ = true;
}

void World::setDriven(GameObject& o, bool on) {
    const std::uint32_t k = o.slotIndex();
    if (on) {
        // Counted, because several users may drive one object: after two calls with true, it takes
        // two with false before the object stops being driven.
        ++driven_[k];
    } else if (auto it = driven_.find(k); it != driven_.end() && --it->second <= 0) {
        driven_.erase(it);
    }
    // Being driven decides whether a body is a mover, and that is worked out only in build.
    for (auto& b : bodies_)
        if (&b->collider->gameObject() == &o) b->dirty = true;
    dirty_ = true;
}

// ---- building -----------------------------------------------------------------------------------

void World::unbuild(Body& b) {
    if (!b.built) return;
    // Must come before the role or mover flag changes, since it asks what the body was while it
    // was built.
    if (!b.mover && (b.role == Role::Static || b.role == Role::Trigger)) bvhDirty_ = true;
    // Rigid parts and triggers were never added to Bullet on their own, so they have no broadphase
    // handle to remove.
    if (b.object.getBroadphaseHandle()) world_->removeCollisionObject(&b.object);
    if (b.leaf) {
        triggers_.remove(b.leaf);
        b.leaf = nullptr;
    }
    auto it = std::find(movers_.begin(), movers_.end(), &b);
    if (it != movers_.end()) movers_.erase(it);
    b.built = false;
}

void World::build(Body& b) {
    unbuild(b);
    Collider& c = *b.collider;
    if (!b.transform->isFinite()) {
        // Infinity or NaN would poison the broadphase and the ray tree: left out until it is finite.
        b.transform->reportNotFinite("Physics");
        b.refused = true;
        b.dirty = false;
        // With the version noted, syncMoved tries this body again only once its transform has
        // changed.
        b.version = b.transform->version();
        return;
    }
    b.refused = false;
    const Vec3 s = b.transform->lossyScale();
    b.scale = s;
    auto* cc = dynamic_cast<CharacterController*>(&c);
    // A character controller never joins a rigidbody, even when one is attached above it.
    b.rigid = cc ? nullptr : rigidFor(c);
    // A triangle mesh cannot be part of a simulated body: on a body's object it follows the object instead.
    b.role = cc                                              ? Role::Controller
             : c.isTrigger()                                 ? Role::Trigger
             : b.rigid && c.shape() != Collider::Shape::Mesh ? Role::RigidPart
                                                             : Role::Static;
    b.mover = isMover(b);
    b.kind = c.shape();
    // The mask keeps the shift within 32 bits; layer 33, for example, lands on bit 1.
    b.layerBit = LayerMask(1) << (c.layer() & 31);
    switch (c.shape()) {
        case Collider::Shape::Box: {
            // Mirrored scales are made positive and flat sides get a minimum thickness: size
            // (2,0,1) at scale (1,1,-3) gives half extents (1, 0.0001, 1.5).
            const Vec3 h = glm::abs(static_cast<BoxCollider&>(c).size() * s) * 0.5f;
            b.half = bt(glm::max(h, Vec3(1e-4f)));
            b.shape = std::make_unique<btBoxShape>(b.half);
            break;
        }
        case Collider::Shape::Sphere: {
            // A sphere cannot be stretched, so the largest scale wins: radius 0.5 at scale
            // (1,-3,2) becomes 1.5.
            const float r =
                static_cast<SphereCollider&>(c).radius() * std::max(maxAbs(s.x, s.y), std::abs(s.z));
            b.radius = std::max(r, 1e-4f);
            b.shape = std::make_unique<btSphereShape>(b.radius);
            break;
        }
        case Collider::Shape::Capsule: {
            float r = 0, h = 0;
            int axis = 1;
            if (cc) {
                // A controller's capsule stands on the y axis, so x and z widen it and y makes it
                // taller.
                r = cc->radius() * maxAbs(s.x, s.z);
                h = cc->height() * std::abs(s.y);
            } else {
                auto& cap = static_cast<CapsuleCollider&>(c);
                axis = std::clamp(cap.direction(), 0, 2);
                const float a = std::abs(s[axis]);
                // The modulo picks the two axes across the capsule: for axis 2 they are 0 and 1.
                const float o1 = std::abs(s[(axis + 1) % 3]), o2 = std::abs(s[(axis + 2) % 3]);
                r = cap.radius() * std::max(o1, o2);
                h = cap.height() * a;
            }
            b.radius = std::max(r, 1e-4f);
            // Bullet wants the length between the cap centres, not the full height: height 2 with
            // radius 0.5 gives 1. A height below twice the radius gives 0, which is a sphere.
            const float straight = std::max(0.f, h - 2 * b.radius);
            if (axis == 0)
                b.shape = std::make_unique<btCapsuleShapeX>(b.radius, straight);
            else if (axis == 2)
                b.shape = std::make_unique<btCapsuleShapeZ>(b.radius, straight);
            else
                b.shape = std::make_unique<btCapsuleShape>(b.radius, straight);
            b.half = btVector3(0, 0, 0);
            b.half[axis] = straight * 0.5f;  // local half axis; world end points come from the pose
            break;
        }
        case Collider::Shape::Mesh: {
            auto& m = static_cast<MeshCollider&>(c);
            // The scale is baked into these buffers. Bullet reads vertices and indices from them
            // in place, so they must stay unchanged for as long as the mesh shape is in use.
            b.meshVerts.clear();
            b.meshIdx.clear();
            for (const Vec3& v : m.vertices()) {
                b.meshVerts.push_back(v.x * s.x);
                b.meshVerts.push_back(v.y * s.y);
                b.meshVerts.push_back(v.z * s.z);
            }
            const int nv = static_cast<int>(m.vertices().size());
            const auto& t = m.triangles();
            // Comparing i + 2 drops a tail that is not a whole triangle: 7 indices give two
            // triangles and one index left over, which the check below reports.
            for (std::size_t i = 0; i + 2 < t.size(); i += 3)
                if (t[i] >= 0 && t[i] < nv && t[i + 1] >= 0 && t[i + 1] < nv && t[i + 2] >= 0 &&
                    t[i + 2] < nv)
                    b.meshIdx.insert(b.meshIdx.end(), {t[i], t[i + 1], t[i + 2]});
            if (b.meshIdx.size() != (t.size() / 3) * 3 || t.size() % 3 != 0)
                log::errorOnce(
                    "MeshCollider" + c.gameObject().name(),
                    "MeshCollider on '" + c.gameObject().name() +
                        "': triangles must be index triples within the vertex list; bad ones skipped");
            if (b.meshIdx.empty()) {
                // Nothing to collide with: keep a placeholder so the body still has a pose.
                b.shape = std::make_unique<btEmptyShape>();
                break;
            }
            b.meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(b.meshIdx.size() / 3), b.meshIdx.data(), 3 * sizeof(int), nv,
                b.meshVerts.data(), 3 * sizeof(btScalar));
            b.shape = std::make_unique<btBvhTriangleMeshShape>(b.meshArray.get(), true);
            break;
        }
    }
    b.object.setCollisionShape(b.shape.get());
    b.object.setUserIndex(kUserBody);
    b.object.setUserPointer(&b);
    b.version = UINT64_MAX;
    // Set before syncPose, because syncPose calls unbuild on a bad pose and unbuild does nothing
    // to a body that is not built.
    b.built = true;
    b.dirty = false;
    // The pose and bounds have to be in place before the object goes into the broadphase or the
    // trigger tree, as both insert it by its bounds.
    syncPose(b);
    if (!b.built) return;  // its pose was not finite
    if (b.role == Role::Static) {
        b.object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // A mesh riding on a body must not push that body.
        if (b.rigid && b.rigid->body) {
            b.object.setIgnoreCollisionCheck(b.rigid->body.get(), true);
            b.rigid->body->setIgnoreCollisionCheck(&b.object, true);
        }
        // Bullet pairs two objects only if each one's mask accepts the other's group. Statics
        // accept characters, but the character mask below names dynamic bodies alone, so those two
        // do not pair.
        world_->addCollisionObject(&b.object, kStaticGroup, btBroadphaseProxy::AllFilter ^ kStaticGroup);
    } else if (b.role == Role::Controller) {
        b.object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
        b.object.setActivationState(DISABLE_DEACTIVATION);
        world_->addCollisionObject(&b.object, kCharacterGroup, kDynamicGroup);
    } else if (b.role == Role::Trigger) {
        // Triggers stay out of the Bullet world, so they cause no contacts; they live in a tree of
        // their own that updateTriggers searches.
        b.leaf = triggers_.insert(btDbvtVolume::FromMM(b.aabbMin, b.aabbMax), &b);
    }
    if (b.mover) movers_.push_back(&b);
}

void World::unbuildRigid(Rigid& r) {
    if (r.body) {
        // Here `kinematic` still describes the body as it was built, which is why buildRigid
        // updates it only after this call. The saved velocities let a rebuilt body carry on
        // moving.
        if (!r.kinematic) {
            r.linVel = r.body->getLinearVelocity();
            r.angVel = r.body->getAngularVelocity();
        }
        if (r.body->isInWorld()) world_->removeRigidBody(r.body.get());
        if (!r.kinematic) --dynamicCount_;
        r.body.reset();
    }
    // Freed after the body, which points at it.
    r.compound.reset();
}

void World::buildRigid(Rigid& r) {
    unbuildRigid(r);
    Rigidbody& rb = *r.rb;
    r.version = r.transform->version();
    r.dirty = false;
    if (!r.transform->isFinite()) {
        r.transform->reportNotFinite("Physics");
        return;  // no body until something changes it again
    }
    r.kinematic = rb.isKinematic();
    // A body that turns kinematic forgets its saved velocity, so it starts from rest if it becomes
    // dynamic again.
    if (r.kinematic) r.linVel = r.angVel = btVector3(0, 0, 0);
    r.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(r.parts.size()));
    for (std::size_t i = 0; i < r.parts.size(); ++i) {
        Body* p = r.parts[i];
        // The part's place in the list is also its child index in the compound, and bodyOf uses
        // that to get from a hit child back to its collider.
        p->partIndex = static_cast<int>(i);
        const Vec3 off = p->collider->center() * p->scale;
        r.compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt(off)), p->shape.get());
    }
    btCollisionShape* shape = r.compound.get();
    if (r.parts.empty()) {
        // Bullet needs a shape even for a body without colliders. This small sphere stands in,
        // with a made-up inertia and contact response switched off, so the body can fall and be
        // pushed by forces but hits nothing.
        r.empty = std::make_unique<btSphereShape>(0.01f);
        shape = r.empty.get();
    }
    // Bullet takes mass 0 as immovable, so a dynamic body gets at least 0.0001 kg. That also keeps
    // the inverse mass, by which Rigidbody::addForce divides, above zero.
    const btScalar mass = r.kinematic ? 0 : std::max(rb.mass(), 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) {
        if (r.parts.empty())
            inertia = btVector3(1, 1, 1) * mass;
        else
            shape->calculateLocalInertia(mass, inertia);
    }
    // There is no motion state, so step has to copy poses between transforms and bodies itself.
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = btTransform(bt(r.transform->rotation()), bt(r.transform->position()));
    info.m_linearDamping = std::clamp(rb.drag(), 0.f, 1.f);
    info.m_angularDamping = std::clamp(rb.angularDrag(), 0.f, 1.f);
    info.m_friction = 0.6f;
    r.body = std::make_unique<btRigidBody>(info);
    r.body->setUserIndex(kUserRigid);
    r.body->setUserPointer(&r);
    if (r.parts.empty())
        r.body->setCollisionFlags(r.body->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (r.kinematic) {
        r.body->setCollisionFlags(r.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet would otherwise put a body that stands still to sleep.
        r.body->setActivationState(DISABLE_DEACTIVATION);
        world_->addRigidBody(r.body.get(), kKinematicGroup,
                             btBroadphaseProxy::AllFilter ^ (kStaticGroup | kKinematicGroup));
    } else {
        // The flag has to be on before the body is added, because addRigidBody gives world gravity
        // to a dynamic body that lacks it.
        if (!rb.useGravity()) r.body->setFlags(r.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        world_->addRigidBody(r.body.get(), kDynamicGroup, btBroadphaseProxy::AllFilter);
        if (!rb.useGravity()) r.body->setGravity(btVector3(0, 0, 0));
        r.body->setLinearVelocity(r.linVel);
        r.body->setAngularVelocity(r.angVel);
        ++dynamicCount_;
    }
    // In a flush, riding meshes are usually built while this body does not exist yet, and a
    // rebuilt body is a new object, so the ignore links are made again here.
    for (auto& b : bodies_)
        if (b->rigid == &r && b->role == Role::Static) {
            b->object.setIgnoreCollisionCheck(r.body.get(), true);
            r.body->setIgnoreCollisionCheck(&b->object, true);
        }
    r.version = r.transform->version();
    r.dirty = false;
}

void World::flush() {
    // Makes the call almost free when nothing has changed, so accessors can flush each time.
    if (!dirty_) return;
    dirty_ = false;
    // Bodies first (a rigid body's compound is made of its parts' shapes), then the rigid bodies.
    for (auto& bp : bodies_) {
        Body& b = *bp;
        if (!b.dirty) continue;
        // Read before build, which may attach the collider to another body or to none.
        Rigid* old = b.rigid;
        if (old) {
            auto& parts = old->parts;
            parts.erase(std::remove(parts.begin(), parts.end(), &b), parts.end());
            // The old compound points at the shape that build is about to replace, so it goes
            // first. The old body is marked dirty even if this collider does not come back to it.
            unbuildRigid(*old);
            old->dirty = true;
        }
        build(b);
        if (b.role == Role::RigidPart) {
            b.rigid->parts.push_back(&b);
            b.rigid->dirty = true;
        }
    }
    for (auto& r : rigids_)
        if (r->dirty) buildRigid(*r);
}

// ---- poses --------------------------------------------------------------------------------------

void World::syncPose(Body& b) {
    const Transform& t = *b.transform;
    if (b.refused) {  // left out for a non-finite pose: the next flush builds it again if it is finite now
        b.version = t.version();
        b.dirty = dirty_ = true;
        return;
    }
    const Vec3 s = t.lossyScale();
    // This pass still poses the old shape; the new size arrives with the second flush in step.
    if (s != b.scale && b.built) {
        // A new scale changes the shape itself.
        b.dirty = true;
        if (b.rigid) b.rigid->dirty = true;
        dirty_ = true;
    }
    const bool upright = b.role == Role::Controller;
    const btTransform xf = poseOf(t, b.collider->center(), upright);
    b.shape->getAabb(xf, b.aabbMin, b.aabbMax);
    // Finite inputs can still overflow when multiplied, so the results are checked as well as the
    // transform.
    if (!finite(xf.getOrigin()) || !finite(b.aabbMin) || !finite(b.aabbMax)) {
        t.reportNotFinite("Physics");
        unbuild(b);
        b.refused = true;
        b.version = t.version();
        return;
    }
    b.object.setWorldTransform(xf);
    const btVector3 c = xf.getOrigin();
    // A quaternion and its negative are the same rotation, hence the absolute value. Only a
    // rotation close to none passes: a quarter turn has w of about 0.707 and counts as not
    // aligned.
    b.axisAligned = std::abs(xf.getRotation().w()) > 1 - 1e-7f;
    if (b.kind == Collider::Shape::Capsule) {
        // `half` lies along the capsule's local axis, so rotating it gives the world end points of
        // the straight part. Other shapes use their centre for both ends.
        const btVector3 axis = xf.getBasis() * b.half;
        b.segA = c - axis;
        b.segB = c + axis;
    } else {
        b.segA = b.segB = c;
    }
    // Bullet is told not to refresh all bounds by itself, so a moved object would be found at its
    // old place without this.
    if (b.object.getBroadphaseHandle()) world_->updateSingleAabb(&b.object);
    if (b.leaf) {
        btDbvtVolume v = btDbvtVolume::FromMM(b.aabbMin, b.aabbMax);
        triggers_.update(b.leaf, v);
    }
    b.version = t.version();
    if (!b.mover && (b.role == Role::Static || b.role == Role::Trigger)) bvhDirty_ = true;
}

void World::syncRigid(Rigid& r) {
    const Transform& t = *r.transform;
    // Equal versions mean that the pose is one the body already has, such as the one step has just
    // written to the transform.
    if (!r.body || t.version() == r.version) return;
    const btTransform xf(bt(t.rotation()), bt(t.position()));
    r.body->setWorldTransform(xf);
    // A kinematic body keeps its old interpolation transform on purpose: Bullet takes the
    // difference from the new pose as its velocity, which is how it pushes other bodies.
    if (!r.kinematic) {
        // Moved from outside (teleport, re-parenting): keep its velocity, wake it up.
        r.body->setInterpolationWorldTransform(xf);
        r.body->activate(true);
    }
    world_->updateSingleAabb(r.body.get());
    r.version = t.version();
}

Body* World::bodyOf(const btCollisionObject* o, int childIndex) const {
    if (o->getUserIndex() == kUserBody) return static_cast<Body*>(o->getUserPointer());
    if (o->getUserIndex() == kUserRigid) {
        auto* r = static_cast<Rigid*>(o->getUserPointer());
        // With no usable child index the first part answers for the whole body; a body without
        // parts gives nullptr.
        if (childIndex >= 0 && childIndex < static_cast<int>(r->parts.size())) return r->parts[childIndex];
        return r->parts.empty() ? nullptr : r->parts.front();
    }
    return nullptr;
}

void World::setGravity(const Vec3& g) {
    gravity_ = g;
    world_->setGravity(bt(g));
}

// ---- the step -----------------------------------------------------------------------------------

void World::syncMoved() {
    // In list order, as when every body was visited, so Bullet sees the same updates in the same order.
    auto byIndex = [](auto* a, auto* b) { return a->index < b->index; };
    std::sort(moved_.begin(), moved_.end(), byIndex);
    for (Body* b : moved_) {
        // Cleared even when the sync is skipped, or the body could never be queued again. A body
        // rebuilt since it moved already has the current version and needs no work.
        b->moved = false;
        if ((b->built || b->refused) && b->transform->version() != b->version) syncPose(*b);
    }
    moved_.clear();
    std::sort(movedRigids_.begin(), movedRigids_.end(), byIndex);
    for (Rigid* r : movedRigids_) {
        r->moved = false;
        syncRigid(*r);
    }
    movedRigids_.clear();
}

void World::step(float dt) {
    flush();
    // Colliders follow their objects wherever something moved them; the others are not visited.
    syncMoved();
    flush();  // a changed scale rebuilt some shapes
    // With no dynamic body there is nothing to simulate, but triggers are still checked below.
    if (dynamicCount_ > 0 && dt > 0) {
        // Zero substeps makes Bullet advance once by exactly dt instead of cutting the time into
        // fixed steps.
        world_->stepSimulation(dt, 0);
        for (auto& rp : rigids_) {
            Rigid& r = *rp;
            // Sleeping bodies have not moved; leaving their transforms alone keeps the versions
            // unchanged, so their colliders need no sync either.
            if (r.kinematic || !r.body || !r.body->isActive()) continue;
            const btTransform& xf = r.body->getWorldTransform();
            Transform& t = *r.transform;
            t.setPosition(vec(xf.getOrigin()));
            t.setRotation(glm::normalize(quat(xf.getRotation())));
            // Taken after both writes, so that the next syncRigid does not mistake the
            // simulation's own movement for a teleport.
            r.version = t.version();
        }
        // Colliders on simulated objects (and their children) follow the new poses.
        for (Body* m : movers_)
            if (m->transform->version() != m->version) syncPose(*m);
    }
    updateTriggers();
}

void World::dropPairs(Body& b) {
    // A collider that leaves the world (disabled, deactivated, destroyed) sends no leave.
    auto gone = [&](const Pair& p) { return p.trigger == &b || p.other == &b; };
    // The remaining pairs keep their key order, which the merge in updateTriggers depends on.
    pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(), gone), pairs_.end());
}

namespace {
// Keeps colliders of one object or one body from triggering each other. Two colliders without a
// body do not match on their null pointers.
bool sameBody(const Body& a, const Body& b) {
    if (&a.collider->gameObject() == &b.collider->gameObject()) return true;
    return a.rigid && a.rigid == b.rigid;
}

}  // namespace

// Collects weak references before any handler runs, because a handler may add or remove components
// while they would be walked. Only enabled behaviours that have the hook bit are taken.
void listeners(GameObject& o, HookBits hook, std::vector<Ref<Behaviour>>& out) {
    for (auto& c : o.components()) {
        Behaviour* bh = nullptr;
        if (const TypeInfo* t = c->typeInfo())
            bh = t->isBehaviour ? static_cast<Behaviour*>(c.get()) : nullptr;
        else
            bh = dynamic_cast<Behaviour*>(c.get());  // a class never registered (made in code)
        if (bh && (bh->hooks & hook) && bh->enabled()) out.emplace_back(bh);
    }
}

void World::updateTriggers() {
    next_.clear();
    std::vector<Body*> cands;
    std::vector<btCollisionObject*> objs;
    auto addPair = [&](Body& trig, Body& other) {
        // Ordering the ids gives one key for both directions: ids 7 and 3 make 3 in the high half
        // and 7 in the low half.
        const std::uint64_t lo = std::min(trig.id, other.id), hi = std::max(trig.id, other.id);
        Body* t = &trig;
        Body* o = &other;
        // Two triggers: the lower id is the trigger side, so both discoveries give one pair.
        if (other.role == Role::Trigger && other.id < trig.id) std::swap(t, o);
        next_.push_back(Pair{(lo << 32) | hi, t, o});
    };
    // Only movers start a search, so a trigger and a collider that are both at rest in the world
    // never form a pair.
    for (Body* m : movers_) {
        if (!triggers_.m_root && m->role != Role::Trigger) continue;
        cands.clear();
        TreeCollect tc;
        tc.out = &cands;
        if (triggers_.m_root)
            triggers_.collideTV(triggers_.m_root, btDbvtVolume::FromMM(m->aabbMin, m->aabbMax), tc);
        for (Body* t : cands)
            if (t != m && !sameBody(*t, *m) && overlaps(*t, *m)) addPair(*t, *m);
        if (m->role != Role::Trigger) continue;
        // A moving trigger also meets every non-trigger collider.
        objs.clear();
        BroadCollect bc;
        bc.out = &objs;
        // This finds solid colliders alone, as triggers are not in the broadphase; the tree search
        // above has covered those.
        broadphase_->aabbTest(m->aabbMin, m->aabbMax, bc);
        for (btCollisionObject* o : objs) {
            if (o->getUserIndex() == kUserBody) {
                Body* b = static_cast<Body*>(o->getUserPointer());
                if (!sameBody(*b, *m) && overlaps(*m, *b)) addPair(*m, *b);
            } else if (o->getUserIndex() == kUserRigid) {
                // A rigidbody is a single broadphase object, so a hit on it means that its parts
                // have to be tested one by one.
                for (Body* b : static_cast<Rigid*>(o->getUserPointer())->parts)
                    if (!sameBody(*b, *m) && overlaps(*m, *b)) addPair(*m, *b);
            }
        }
    }
    // A moving trigger and a moving collider find each other from both sides. Sorting puts the two
    // equal keys next to each other for unique, and gives the order the merge below needs.
    std::sort(next_.begin(), next_.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
    next_.erase(
        std::unique(next_.begin(), next_.end(), [](const Pair& a, const Pair& b) { return a.key == b.key; }),
        next_.end());
    if (next_.empty() && pairs_.empty()) return;

    // Leaves first, then enters, each in pair order; handlers may remove colliders, so hold weak refs.
    struct Event {
        bool enter;
        Ref<Collider> a, b;
    };
    std::vector<Event> events;
    std::size_t i = 0, j = 0;
    std::vector<Event> enters;
    // Walks both sorted lists together: with old keys 1, 2 and new keys 2, 3, pair 1 leaves, pair
    // 2 goes on without an event and pair 3 enters.
    while (i < pairs_.size() || j < next_.size()) {
        if (j == next_.size() || (i < pairs_.size() && pairs_[i].key < next_[j].key)) {
            events.push_back({false, pairs_[i].trigger->collider, pairs_[i].other->collider});
            ++i;
        } else if (i == pairs_.size() || next_[j].key < pairs_[i].key) {
            enters.push_back({true, next_[j].trigger->collider, next_[j].other->collider});
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    // Done before any handler runs, so a collider removed by a handler is dropped from the current
    // list and sends no exit on the next step.
    std::swap(pairs_, next_);
    events.insert(events.end(), enters.begin(), enters.end());
    for (Event& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        // An earlier handler may have destroyed or disabled either collider; events that involve
        // it are then skipped.
        if (!a || !b || !a->body || !b->body) continue;
        dispatch(e.enter, *a->body, *b->body);
    }
}

namespace {
void sendTo(Engine& eng, GameObject& o, bool enter, Collider& other) {
    std::vector<Ref<Behaviour>> targets;
    listeners(o, HookTrigger, targets);
    for (auto& r : targets) {
        Behaviour* bh = r.get();
        if (!bh || !bh->isActiveAndEnabled()) continue;  // an earlier handler may have switched it off
        if (enter)
            eng.guarded("onTriggerEnter", bh, [&] { bh->onTriggerEnter(other); });
        else
            eng.guarded("onTriggerExit", bh, [&] { bh->onTriggerExit(other); });
    }
}

void deliver(Engine& eng, Collider& self, bool enter, Collider& other) {
    // The first round of handlers may destroy the other collider, and this weak reference shows it
    // before the body's object is told.
    Ref<Collider> otherRef(&other);
    GameObject& o = self.gameObject();
    sendTo(eng, o, enter, other);
    // The body's object hears about its children's colliders too.
    if (Rigidbody* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &o && otherRef)
        sendTo(eng, rb->gameObject(), enter, other);
}
}  // namespace

void World::dispatch(bool enter, Body& a, Body& b) {
    Ref<Collider> ra(a.collider), rb(b.collider);
    Trace& tr = engine_.trace();
    if (tr.enabled())
        tr.emit(enter ? "trigger.enter" : "trigger.exit",
                {{"trigger", a.collider->gameObject().name()}, {"other", b.collider->gameObject().name()}});
    deliver(engine_, *ra, enter, *rb);
    // Each side hears about the other, but the second call is made only if both colliders are
    // still alive after the first.
    if (ra && rb) deliver(engine_, *rb, enter, *ra);
}

}  // namespace engine::physics::detail
