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
                                                     const btTransform& xf, const btVector3& half,
                                                     bool axisAligned) {
    const btMatrix3x3& basis = xf.getBasis();
    const btVector3 lo = axisAligned ? o - xf.getOrigin() : basis.transpose() * (o - xf.getOrigin());
    const btVector3 ld = axisAligned ? d : basis.transpose() * d;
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
    return std::make_pair(tmin, axisAligned ? n : basis * n);
}

struct ClosestMeshRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
};

}  // namespace

std::optional<Hit> rayBody(Body& b, const btVector3& from, const btVector3& dir, btScalar maxDist) {
    Hit h;
    h.body = &b;
    switch (b.kind) {
        case Collider::Shape::Box: {
            auto r = b.axisAligned
                         ? rayBox(from, dir, btTransform(btMatrix3x3::getIdentity(), b.segA), b.half, true)
                         : rayBox(from, dir, b.object.getWorldTransform(), b.half, false);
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
    const Collider::Shape sa = a.kind, sb = b.kind;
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

// ---- rays ---------------------------------------------------------------------------------------

struct RayQuery {
    btVector3 from, dir, inv;
    /// Axes the ray runs parallel to (no component along them): it meets a box only inside its slab.
    bool parallel[3] = {false, false, false};
    LayerMask mask;
    bool triggers;
    const Body* ignore;
    btScalar maxDist;
    /// How far the ray still reaches: its length, then the distance of the nearest hit so far.
    btScalar lim;
    std::optional<Hit> best;
    btScalar limit() const { return lim; }
    void test(Body* b) {
        if (b == ignore || !(b->bit() & mask) || (!triggers && b->role == Role::Trigger)) return;
        if (b->kind == Collider::Shape::Box && b->axisAligned) return testAlignedBox(b);
        if (enter(b->aabbMin, b->aabbMax) > lim) return;
        if (auto h = rayBody(*b, from, dir, lim); h && (!best || h->fraction < best->fraction)) {
            best = h;
            lim = h->fraction;
        }
    }
    // An unrotated box is its own bounding box: the slab test with the ray's inverse direction is exact.
    // Boxes are closed, as in rayBox: a ray along a face's plane meets the box, one starting inside or
    // on a face does not hit it; of two hits at the same distance the first found stays. Branch-free
    // up to the hit, since most boxes a ray is tried against it misses.
    void testAlignedBox(Body* b) {
        btScalar t0 = 0, t1 = lim, near[3];
        for (int i = 0; i < 3; ++i) {
            const btScalar lo = b->segA[i] - b->half[i], hi = b->segA[i] + b->half[i];
            if (parallel[i]) {
                if (from[i] < lo || from[i] > hi) return;
                near[i] = -BT_LARGE_FLOAT;
                continue;
            }
            const btScalar a = (lo - from[i]) * inv[i], c = (hi - from[i]) * inv[i];
            near[i] = std::min(a, c);
            t0 = std::max(t0, near[i]);
            t1 = std::min(t1, std::max(a, c));
        }
        // t0 == 0: the origin is inside (or on a face), or the box lies behind it.
        if (!(t0 > 0) || t0 > t1 || (best && t0 >= best->fraction)) return;
        const int axis = near[0] == t0 ? 0 : near[1] == t0 ? 1 : 2;
        Hit h;
        h.body = b;
        h.fraction = t0;
        h.normal = btVector3(0, 0, 0);
        h.normal[axis] = dir[axis] > 0 ? -1 : 1;
        h.point = from + dir * t0;
        best = h;
        lim = t0;
    }
    // Entry distance of the ray into a box (slab test), or a value past `lim` on a miss. Closed boxes:
    // a ray in the plane of a face still enters (the exact tests decide).
    btScalar enter(const btVector3& mn, const btVector3& mx) const {
        btScalar t0 = 0, t1 = lim;
        for (int i = 0; i < 3; ++i) {
            if (parallel[i]) {
                if (from[i] < mn[i] || from[i] > mx[i]) return BT_LARGE_FLOAT;
                continue;
            }
            const btScalar a = (mn[i] - from[i]) * inv[i], c = (mx[i] - from[i]) * inv[i];
            t0 = std::max(t0, std::min(a, c));
            t1 = std::min(t1, std::max(a, c));
        }
        return t0 <= t1 ? t0 : BT_LARGE_FLOAT;
    }
};

int World::buildBvh(int first, int count) {
    const int me = static_cast<int>(bvh_.size());
    bvh_.push_back({});
    btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), mx = -mn, cmn = mn, cmx = mx;
    for (int i = first; i < first + count; ++i) {
        Body* b = bvhItems_[i];
        mn.setMin(b->aabbMin);
        mx.setMax(b->aabbMax);
        const btVector3 c = (b->aabbMin + b->aabbMax) * 0.5f;
        cmn.setMin(c);
        cmx.setMax(c);
    }
    bvh_[me].mn = mn;
    bvh_[me].mx = mx;
    if (count <= 4) {
        bvh_[me].first = first;
        bvh_[me].count = count;
        return me;
    }
    // Binned surface-area split: the cut that makes rays touch the fewest boxes on average.
    constexpr int kBins = 12;
    auto area = [](const btVector3& a, const btVector3& b) {
        const btVector3 e = (b - a).absolute();
        return e.x() * e.y() + e.y() * e.z() + e.z() * e.x();
    };
    auto begin = bvhItems_.begin() + first, end = begin + count;
    int bestAxis = -1, bestBin = 0;
    btScalar bestCost = area(mn, mx) * count;
    for (int axis = 0; axis < 3; ++axis) {
        const btScalar lo = cmn[axis], w = cmx[axis] - lo;
        if (w <= 1e-6f) continue;
        int n[kBins] = {};
        btVector3 bmn[kBins], bmx[kBins];
        for (int i = 0; i < kBins; ++i)
            bmn[i] = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), bmx[i] = -bmn[i];
        for (auto it = begin; it != end; ++it) {
            const btScalar c = ((*it)->aabbMin[axis] + (*it)->aabbMax[axis]) * 0.5f;
            const int k = std::min(kBins - 1, static_cast<int>((c - lo) / w * kBins));
            ++n[k];
            bmn[k].setMin((*it)->aabbMin);
            bmx[k].setMax((*it)->aabbMax);
        }
        // Costs of every cut from the right, then sweep from the left.
        btScalar rightCost[kBins] = {};
        btVector3 rmn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), rmx = -rmn;
        int rn = 0;
        for (int i = kBins - 1; i > 0; --i) {
            rn += n[i];
            rmn.setMin(bmn[i]);
            rmx.setMax(bmx[i]);
            rightCost[i] = rn ? area(rmn, rmx) * rn : 0;
        }
        btVector3 lmn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), lmx = -lmn;
        int ln = 0;
        for (int i = 0; i < kBins - 1; ++i) {
            ln += n[i];
            lmn.setMin(bmn[i]);
            lmx.setMax(bmx[i]);
            if (ln == 0 || ln == count) continue;
            const btScalar cost = area(lmn, lmx) * ln + rightCost[i + 1];
            if (cost < bestCost) {
                bestCost = cost;
                bestAxis = axis;
                bestBin = i;
            }
        }
    }
    int left = count / 2;
    if (bestAxis >= 0) {
        const btScalar lo = cmn[bestAxis], w = cmx[bestAxis] - lo;
        auto cut = std::partition(begin, end, [&](Body* b) {
            const btScalar c = (b->aabbMin[bestAxis] + b->aabbMax[bestAxis]) * 0.5f;
            return std::min(kBins - 1, static_cast<int>((c - lo) / w * kBins)) <= bestBin;
        });
        left = static_cast<int>(cut - begin);
    }
    if (bestAxis < 0 || left == 0 || left == count) {
        const int axis = (cmx - cmn).maxAxis();
        left = count / 2;
        std::nth_element(begin, begin + left, end, [&](Body* a, Body* b) {
            return a->aabbMin[axis] + a->aabbMax[axis] < b->aabbMin[axis] + b->aabbMax[axis];
        });
    }
    const int l = buildBvh(first, left);
    const int r = buildBvh(first + left, count - left);
    bvh_[me].first = l;
    bvh_[me].right = r;
    return me;
}

void World::rebuildBvh() {
    bvhDirty_ = false;
    bvh_.clear();
    bvhItems_.clear();
    bvhBig_.clear();
    btVector3 mn(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), mx = -mn;
    std::vector<Body*> all;
    for (auto& b : bodies_)
        if (b->built && !b->mover && (b->role == Role::Static || b->role == Role::Trigger)) {
            all.push_back(b.get());
            mn.setMin(b->aabbMin);
            mx.setMax(b->aabbMax);
        }
    if (all.empty()) return;
    const btScalar big = (mx - mn)[(mx - mn).maxAxis()] * 0.25f;
    for (Body* b : all) {
        const btVector3 e = b->aabbMax - b->aabbMin;
        (e[e.maxAxis()] > big && all.size() > 8 ? bvhBig_ : bvhItems_).push_back(b);
    }
    if (!bvhItems_.empty()) buildBvh(0, static_cast<int>(bvhItems_.size()));
}

void World::rayBvh(RayQuery& q) {
    for (Body* b : bvhBig_) q.test(b);
    if (bvh_.empty()) return;
    bvhStack_.clear();
    if (q.enter(bvh_[0].mn, bvh_[0].mx) <= q.limit()) bvhStack_.push_back(0);
    while (!bvhStack_.empty()) {
        const BvhNode& n = bvh_[bvhStack_.back()];
        bvhStack_.pop_back();
        if (n.count > 0) {
            for (int i = n.first; i < n.first + n.count; ++i) q.test(bvhItems_[i]);
            continue;
        }
        const int l = n.first, r = n.right;
        const btScalar tl = q.enter(bvh_[l].mn, bvh_[l].mx), tr = q.enter(bvh_[r].mn, bvh_[r].mx);
        const btScalar lim = q.limit();
        // Nearer child on top of the stack, so hits found there prune the farther one.
        if (tl <= tr) {
            if (tr <= lim) bvhStack_.push_back(r);
            if (tl <= lim) bvhStack_.push_back(l);
        } else {
            if (tl <= lim) bvhStack_.push_back(l);
            if (tr <= lim) bvhStack_.push_back(r);
        }
    }
}

std::optional<Hit> World::raycast(const btVector3& from, const btVector3& dirIn, btScalar maxDist,
                                  LayerMask mask, bool triggers, const Body* ignore) {
    flush();
    if (dirIn.length2() < kEps) return std::nullopt;
    if (bvhDirty_) rebuildBvh();
    RayQuery q;
    q.from = from;
    q.dir = dirIn.normalized();
    for (int i = 0; i < 3; ++i) {
        q.parallel[i] = q.dir[i] == 0;
        q.inv[i] = q.parallel[i] ? BT_LARGE_FLOAT : 1 / q.dir[i];
    }
    q.mask = mask;
    q.triggers = triggers;
    q.ignore = ignore;
    // An unlimited ray still needs an end for the box tests: far beyond any scene.
    q.maxDist = std::isfinite(maxDist) ? std::max(maxDist, btScalar(0)) : btScalar(1e6);
    q.lim = q.maxDist;
    rayBvh(q);
    // What moves (bodies, capsules, agents' colliders) is few: tested one by one.
    for (Body* m : movers_)
        if (q.enter(m->aabbMin, m->aabbMax) <= q.limit()) q.test(m);
    return q.best;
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
