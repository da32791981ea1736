// Ray, sweep and overlap queries, and the exact shape tests triggers and rays use.

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "world.h"

namespace engine::physics::detail {
namespace {

constexpr btScalar kEps = 1e-6f;

// Ray against a sphere at c of radius r; t of the entry point, or nullopt (also when the origin is inside).
std::optional<btScalar> raySphere(const btVector3& o, const btVector3& d, const btVector3& c, btScalar r) {
    const btVector3 m = o - c;
    const btScalar b = m.dot(d);
    const btScalar cc = m.dot(m) - r * r;
    if (cc <= 0) return std::nullopt;  // inside
    if (b > 0) return std::nullopt;
    const btScalar disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    return -b - std::sqrt(disc);
}

bool insideCapsule(const btVector3& p, const btVector3& a, const btVector3& b, btScalar r) {
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    btScalar t = len2 > kEps ? (p - a).dot(ab) / len2 : 0;
    t = std::clamp(t, btScalar(0), btScalar(1));
    return (p - (a + ab * t)).length2() <= r * r;
}

// Ray (unit d) against a capsule; entry t and normal.
std::optional<std::pair<btScalar, btVector3>> rayCapsule(const btVector3& o, const btVector3& d,
                                                         const btVector3& a, const btVector3& b, btScalar r) {
    if (insideCapsule(o, a, b, r)) return std::nullopt;
    btScalar best = BT_LARGE_FLOAT;
    btVector3 normal(0, 0, 0);
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    if (len2 > kEps) {
        // The cylinder part: solve |(o + t d - a) x axis|^2 = r^2.
        const btVector3 axis = ab / std::sqrt(len2);
        const btVector3 m = o - a;
        const btVector3 dp = d - axis * d.dot(axis);
        const btVector3 mp = m - axis * m.dot(axis);
        const btScalar A = dp.dot(dp), B = 2 * dp.dot(mp), C = mp.dot(mp) - r * r;
        if (A > kEps) {
            const btScalar disc = B * B - 4 * A * C;
            if (disc >= 0) {
                const btScalar t = (-B - std::sqrt(disc)) / (2 * A);
                if (t >= 0) {
                    const btVector3 p = o + d * t;
                    const btScalar s = (p - a).dot(axis);
                    if (s >= 0 && s * s <= len2) {
                        best = t;
                        normal = (mp + dp * t).normalized();
                    }
                }
            }
        }
    }
    for (const btVector3* c : {&a, &b})
        if (auto t = raySphere(o, d, *c, r); t && *t < best) {
            best = *t;
            normal = (o + d * *t - *c).normalized();
        }
    if (best == BT_LARGE_FLOAT) return std::nullopt;
    return std::make_pair(best, normal);
}

// Ray against an oriented box (slab test in its frame).
std::optional<std::pair<btScalar, btVector3>> rayBox(const btVector3& o, const btVector3& d,
                                                     const btTransform& xf, const btVector3& half) {
    const btMatrix3x3& basis = xf.getBasis();
    const btVector3 lo = basis.transpose() * (o - xf.getOrigin());
    const btVector3 ld = basis.transpose() * d;
    btScalar tmin = 0, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar sign = 0;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(lo[i]) > half[i]) inside = false;
        if (std::abs(ld[i]) < kEps) {
            if (std::abs(lo[i]) > half[i]) return std::nullopt;
            continue;
        }
        btScalar t1 = (-half[i] - lo[i]) / ld[i];
        btScalar t2 = (half[i] - lo[i]) / ld[i];
        btScalar s = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return std::nullopt;
    }
    if (inside || axis < 0) return std::nullopt;
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    return std::make_pair(tmin, basis * n);
}

struct ClosestMeshRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
};

}  // namespace

std::optional<Hit> rayBody(Body& b, const btVector3& from, const btVector3& dir, btScalar maxDist) {
    Hit h;
    h.body = &b;
    switch (b.collider->shape()) {
        case Collider::Shape::Box: {
            auto r = rayBox(from, dir, b.object.getWorldTransform(), b.half);
            if (!r || r->first > maxDist) return std::nullopt;
            h.fraction = r->first;
            h.normal = r->second;
            break;
        }
        case Collider::Shape::Sphere: {
            auto t = raySphere(from, dir, b.segA, b.radius);
            if (!t || *t > maxDist) return std::nullopt;
            h.fraction = *t;
            h.normal = (from + dir * *t - b.segA).normalized();
            break;
        }
        case Collider::Shape::Capsule: {
            auto r = rayCapsule(from, dir, b.segA, b.segB, b.radius);
            if (!r || r->first > maxDist) return std::nullopt;
            h.fraction = r->first;
            h.normal = r->second;
            break;
        }
        case Collider::Shape::Mesh: {
            if (!b.meshArray) return std::nullopt;
            const btVector3 to = from + dir * maxDist;
            ClosestMeshRay cb(from, to);
            cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
            btTransform f(btQuaternion::getIdentity(), from), t(btQuaternion::getIdentity(), to);
            btCollisionWorld::rayTestSingle(f, t, &b.object, b.shape.get(), b.object.getWorldTransform(), cb);
            if (!cb.hasHit()) return std::nullopt;
            h.fraction = cb.m_closestHitFraction * maxDist;
            h.normal = cb.m_hitNormalWorld.normalized();
            break;
        }
    }
    h.point = from + dir * h.fraction;
    return h;
}

bool overlapsShape(Body& a, btCollisionShape& shape, const btTransform& xf) {
    if (a.isConvex() && shape.isConvex()) {
        btGjkEpaSolver2::sResults res;
        auto* ca = static_cast<btConvexShape*>(a.shape.get());
        auto* cb = static_cast<btConvexShape*>(&shape);
        // Distance works on the shapes without their margins (a sphere is its centre, a capsule its axis)
        // and fails when even those intersect.
        const bool apart =
            btGjkEpaSolver2::Distance(ca, a.object.getWorldTransform(), cb, xf, btVector3(1, 0, 0), res);
        return !apart || res.distance <= ca->getMargin() + cb->getMargin();
    }
    // A mesh on either side: Bullet's contact test on the pair.
    btCollisionObject tmp;
    tmp.setCollisionShape(&shape);
    tmp.setWorldTransform(xf);
    struct Any : btCollisionWorld::ContactResultCallback {
        bool hit = false;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            if (cp.getDistance() <= 0) hit = true;
            return 0;
        }
    } cb;
    // An empty collision world lends its dispatcher to the pair test.
    static btDefaultCollisionConfiguration config;
    static btCollisionDispatcher dispatcher(&config);
    static btDbvtBroadphase broadphase;
    static btCollisionWorld scratch(&dispatcher, &broadphase, &config);
    scratch.contactPairTest(&a.object, &tmp, cb);
    return cb.hit;
}

bool overlaps(Body& a, Body& b) {
    // Cheap exact cases first; the rest by GJK.
    const Collider::Shape sa = a.collider->shape(), sb = b.collider->shape();
    if (sa == Collider::Shape::Sphere && sb == Collider::Shape::Sphere)
        return (a.segA - b.segA).length2() <= (a.radius + b.radius) * (a.radius + b.radius);
    if (!(a.aabbMin.x() <= b.aabbMax.x() && a.aabbMax.x() >= b.aabbMin.x() &&
          a.aabbMin.y() <= b.aabbMax.y() && a.aabbMax.y() >= b.aabbMin.y() &&
          a.aabbMin.z() <= b.aabbMax.z() && a.aabbMax.z() >= b.aabbMin.z()))
        return false;
    if (!a.isConvex() && !b.isConvex()) return false;  // two static meshes never meet
    if (!a.isConvex()) return overlapsShape(b, *a.shape, a.object.getWorldTransform());
    return overlapsShape(a, *b.shape, b.object.getWorldTransform());
}

// ---- world queries ------------------------------------------------------------------------------

namespace {
// Walks the broadphase along a ray, testing each candidate exactly and clipping the ray as hits come.
struct RayWalk : btBroadphaseRayCallback {
    World* world;
    btVector3 from, dir;
    LayerMask mask;
    const Body* ignore;
    btScalar rayLen;
    std::optional<Hit> best;
    void test(Body* b) {
        if (!b || b == ignore || !(b->bit() & mask)) return;
        const btScalar maxD = best ? best->fraction : rayLen;
        if (auto h = rayBody(*b, from, dir, maxD); h && (!best || h->fraction < best->fraction)) {
            best = h;
            m_lambda_max = h->fraction;  // the tree walk measures along the ray in world units
        }
    }
    bool process(const btBroadphaseProxy* p) override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (o->getUserIndex() == kUserBody)
            test(static_cast<Body*>(o->getUserPointer()));
        else if (o->getUserIndex() == kUserRigid)
            for (Body* b : static_cast<Rigid*>(o->getUserPointer())->parts) test(b);
        return true;
    }
};

struct TreeRay : btDbvt::ICollide {
    RayWalk* walk;
    void Process(const btDbvtNode* n) override { walk->test(static_cast<Body*>(n->data)); }
};
}  // namespace

std::optional<Hit> World::raycast(const btVector3& from, const btVector3& dirIn, btScalar maxDist,
                                  LayerMask mask, bool triggers, const Body* ignore) {
    flush();
    if (dirIn.length2() < kEps) return std::nullopt;
    const btVector3 dir = dirIn.normalized();
    // An unlimited ray still needs an end for the tree walk: far beyond any scene.
    const btScalar len = std::isfinite(maxDist) ? std::max(maxDist, btScalar(0)) : btScalar(1e5);
    const btVector3 to = from + dir * len;
    RayWalk w;
    w.world = this;
    w.from = from;
    w.dir = dir;
    w.mask = mask;
    w.ignore = ignore;
    w.rayLen = len;
    for (int i = 0; i < 3; ++i) w.m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1 / dir[i];
    w.m_signs[0] = w.m_rayDirectionInverse[0] < 0;
    w.m_signs[1] = w.m_rayDirectionInverse[1] < 0;
    w.m_signs[2] = w.m_rayDirectionInverse[2] < 0;
    w.m_lambda_max = len;
    broadphase_->rayTest(from, to, w);
    if (triggers && triggers_.m_root) {
        TreeRay tr;
        tr.walk = &w;
        btDbvt::rayTest(triggers_.m_root, from, w.best ? from + dir * w.best->fraction : to, tr);
    }
    return w.best;
}

namespace {
// Closest sweep hit, skipping `self`, triggers and contacts the motion moves away from.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    World* world;
    const Body* self = nullptr;
    btVector3 dir;
    LayerMask mask = kAllLayers;
    bool skipAway = true;
    Hit hit;
    std::function<bool(Body&)> skip;
    SweepCallback(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (self && o == &self->object) return false;
        return o->getUserIndex() == kUserBody || o->getUserIndex() == kUserRigid;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        const btVector3 n = normalInWorld
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (skipAway && n.dot(dir) >= -1e-4f) return m_closestHitFraction;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Body* b = world->bodyOf(r.m_hitCollisionObject, child);
        if (!b || b == self || !(b->bit() & mask)) return m_closestHitFraction;
        if (skip && skip(*b)) return m_closestHitFraction;
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        hit.body = b;
        hit.fraction = r.m_hitFraction;
        hit.normal = n.normalized();
        hit.point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
};
}  // namespace

std::optional<Hit> World::sweepCapsule(const Body* self, btScalar radius, btScalar halfStraight,
                                       const btVector3& from, const btVector3& to) {
    flush();
    if ((to - from).length2() < kEps * kEps) return std::nullopt;
    btCapsuleShape cap(radius, 2 * halfStraight);
    SweepCallback cb(from, to);
    cb.world = this;
    cb.self = self;
    cb.dir = (to - from).normalized();
    const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
    world_->convexSweepTest(&cap, a, b, cb);
    if (!cb.hit.body) return std::nullopt;
    return cb.hit;
}

std::optional<Hit> World::sphereCast(const btVector3& from, btScalar radius, const btVector3& dirIn,
                                     btScalar maxDist, LayerMask mask, bool triggers) {
    flush();
    if (dirIn.length2() < kEps || !(radius > 0)) return std::nullopt;
    const btVector3 dir = dirIn.normalized();
    const btScalar len = std::isfinite(maxDist) ? std::max(maxDist, btScalar(0)) : btScalar(1e5);
    const btVector3 to = from + dir * len;
    btSphereShape sphere(radius);
    const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
    SweepCallback cb(from, to);
    cb.world = this;
    cb.dir = dir;
    cb.mask = mask;
    cb.skipAway = false;
    // What the sphere overlaps where it starts is not hit.
    cb.skip = [&](Body& b) { return overlapsShape(b, sphere, start); };
    world_->convexSweepTest(&sphere, start, end, cb);
    std::optional<Hit> best;
    if (cb.hit.body) best = cb.hit;
    if (triggers && triggers_.m_root) {
        btVector3 mn = from, mx = from;
        mn.setMin(to);
        mx.setMax(to);
        mn -= btVector3(radius, radius, radius);
        mx += btVector3(radius, radius, radius);
        std::vector<Body*> cands;
        TreeCollect tc;
        tc.out = &cands;
        triggers_.collideTV(triggers_.m_root, btDbvtVolume::FromMM(mn, mx), tc);
        for (Body* b : cands) {
            if (!(b->bit() & mask) || overlapsShape(*b, sphere, start)) continue;
            btCollisionWorld::ClosestConvexResultCallback one(from, to);
            btCollisionWorld::objectQuerySingle(&sphere, start, end, &b->object, b->shape.get(),
                                                b->object.getWorldTransform(), one, 0);
            if (one.hasHit() && (!best || one.m_closestHitFraction < best->fraction)) {
                Hit h;
                h.body = b;
                h.fraction = one.m_closestHitFraction;
                h.normal = one.m_hitNormalWorld.normalized();
                h.point = one.m_hitPointWorld;
                best = h;
            }
        }
    }
    if (best) best->fraction *= len;  // as a distance from here on
    return best;
}

std::vector<Collider*> World::overlap(btCollisionShape& shape, const btTransform& xf, LayerMask mask,
                                      bool triggers) {
    flush();
    btVector3 mn, mx;
    shape.getAabb(xf, mn, mx);
    std::vector<Collider*> out;
    std::vector<btCollisionObject*> objs;
    BroadCollect bc;
    bc.out = &objs;
    broadphase_->aabbTest(mn, mx, bc);
    auto test = [&](Body* b) {
        if (b && (b->bit() & mask) && overlapsShape(*b, shape, xf)) out.push_back(b->collider);
    };
    for (btCollisionObject* o : objs) {
        if (o->getUserIndex() == kUserBody)
            test(static_cast<Body*>(o->getUserPointer()));
        else if (o->getUserIndex() == kUserRigid)
            for (Body* b : static_cast<Rigid*>(o->getUserPointer())->parts) test(b);
    }
    if (triggers && triggers_.m_root) {
        std::vector<Body*> cands;
        TreeCollect tc;
        tc.out = &cands;
        triggers_.collideTV(triggers_.m_root, btDbvtVolume::FromMM(mn, mx), tc);
        for (Body* b : cands) test(b);
    }
    return out;
}

}  // namespace engine::physics::detail
