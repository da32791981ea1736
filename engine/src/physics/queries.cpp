// Ray, sweep and overlap queries, and the exact shape tests triggers and rays use.

#include <algorithm>
#include <cmath>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

namespace {

// Lane-wise min and max, as std::min and std::max give them.
Lanes laneMin(Lanes a, Lanes b) {
    return b < a ? b : a;
}
Lanes laneMax(Lanes a, Lanes b) {
    return a < b ? b : a;
}
// One bit a lane, lane 0 lowest.
unsigned laneBits(LaneMask m) {
#if defined(__SSE__)
    return static_cast<unsigned>(_mm_movemask_ps(reinterpret_cast<__m128>(m)));
#else
    return (m[0] & 1u) | (m[1] & 2u) | (m[2] & 4u) | (m[3] & 8u);
#endif
}

}  // namespace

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
    /// The nearest hit so far. When it is an unrotated box of the static items, `boxItem` names its lane
    /// and `best` is filled in at the end: most such hits are soon replaced by nearer ones.
    bool have = false;
    int boxItem = -1;
    Hit best;
    const World::RayBlock* blocks = nullptr;
    Body* const* bodies = nullptr;

    btScalar limit() const { return lim; }
    void take(const Hit& h) {
        best = h;
        lim = h.fraction;
        have = true;
        boxItem = -1;
    }
    // Slab test of the ray against a box within `lim`: t0 is the entry distance (0 when the origin is
    // inside), and the ray meets the box when t0 <= t1. Closed boxes: a ray in the plane of a face
    // enters it. near[] are the entry distances per axis, for the normal.
    bool slab(const btScalar* lo, const btScalar* hi, btScalar& t0, btScalar& t1, btScalar* near) const {
        t0 = 0;
        t1 = lim;
        for (int i = 0; i < 3; ++i) {
            if (parallel[i]) {
                if (from[i] < lo[i] || from[i] > hi[i]) return false;
                near[i] = -BT_LARGE_FLOAT;
                continue;
            }
            const btScalar a = (lo[i] - from[i]) * inv[i], c = (hi[i] - from[i]) * inv[i];
            near[i] = std::min(a, c);
            t0 = std::max(t0, near[i]);
            t1 = std::min(t1, std::max(a, c));
        }
        return true;
    }
    // The same on four boxes at once (per axis, one box a lane): the lanes the ray enters within `lim`.
    unsigned slabs(const Lanes* lo, const Lanes* hi, Lanes& t0) const {
        Lanes t1 = {lim, lim, lim, lim};
        t0 = Lanes{0, 0, 0, 0};
        LaneMask out = {0, 0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            const btScalar f = from[i];
            if (parallel[i]) {
                out |= (f < lo[i]) | (f > hi[i]);
                continue;
            }
            const Lanes a = (lo[i] - f) * inv[i], c = (hi[i] - f) * inv[i];
            t0 = laneMax(t0, laneMin(a, c));
            t1 = laneMin(t1, laneMax(a, c));
        }
        return laneBits((t0 <= t1) & ~out);
    }
    // Entry distance of the ray into a box, or a value past `lim` on a miss.
    btScalar enter(const btScalar* lo, const btScalar* hi) const {
        btScalar t0, t1, near[3];
        if (!slab(lo, hi, t0, t1, near)) return BT_LARGE_FLOAT;
        return t0 <= t1 ? t0 : BT_LARGE_FLOAT;
    }
    btScalar enter(const btVector3& mn, const btVector3& mx) const { return enter(&mn[0], &mx[0]); }
    // A hit on an unrotated box at t0 counts when the origin is outside it (t0 == 0: inside, on a face or
    // the box behind), and when it is nearer than the best so far: of two hits at the same distance the
    // first found stays.
    bool boxHit(btScalar t0) const { return t0 > 0 && (!have || t0 < lim); }
    Hit boxHitAt(Body* b, btScalar t0, const btScalar* near) const {
        const int axis = near[0] == t0 ? 0 : near[1] == t0 ? 1 : 2;
        Hit h;
        h.body = b;
        h.fraction = t0;
        h.normal = btVector3(0, 0, 0);
        h.normal[axis] = dir[axis] > 0 ? -1 : 1;
        h.point = from + dir * t0;
        return h;
    }
    void exact(Body* b) {
        if (auto h = rayBody(*b, from, dir, lim); h && (!have || h->fraction < lim)) take(*h);
    }
    // Four of the static items, in lane order: filters and boxes from the block alone, the collider only
    // for a shape its box does not decide.
    void testBlock(int k) {
        const World::RayBlock& b = blocks[k];
        Lanes t0;
        unsigned m = slabs(b.lo, b.hi, t0);
        m &= laneBits((b.bit & static_cast<std::int32_t>(mask)) != 0);
        if (!triggers) m &= ~unsigned(b.trigger);
        for (; m; m &= m - 1) {
            const int lane = __builtin_ctz(m), item = 4 * k + lane;
            if (ignore && bodies[item] == ignore) continue;
            const btScalar t = t0[lane];
            if (b.exact >> lane & 1) {
                if (!boxHit(t)) continue;
                lim = t;
                have = true;
                boxItem = item;
            } else if (t <= lim) {
                exact(bodies[item]);
            }
        }
    }
    // A collider that moves: read from its body.
    void test(Body* b) {
        if (b == ignore || !(b->bit() & mask) || (!triggers && b->role == Role::Trigger)) return;
        if (b->kind == Collider::Shape::Box && b->axisAligned) {
            // An unrotated box is its own bounding box: the slab test is exact.
            const btVector3 lo = b->segA - b->half, hi = b->segA + b->half;
            btScalar t0, t1, near[3];
            if (slab(&lo[0], &hi[0], t0, t1, near) && t0 <= t1 && boxHit(t0)) take(boxHitAt(b, t0, near));
            return;
        }
        if (enter(b->aabbMin, b->aabbMax) > lim) return;
        exact(b);
    }
    std::optional<Hit> result() {
        if (!have) return std::nullopt;
        if (boxItem >= 0) {
            const World::RayBlock& b = blocks[boxItem / 4];
            const int lane = boxItem % 4;
            btScalar lo[3], hi[3], t0, t1, near[3];
            for (int i = 0; i < 3; ++i) {
                lo[i] = b.lo[i][lane];
                hi[i] = b.hi[i][lane];
            }
            slab(lo, hi, t0, t1, near);
            best = boxHitAt(bodies[boxItem], t0, near);
        }
        return best;
    }
};

int World::addBlock(Body* const* items, int count) {
    RayBlock k;
    for (int i = 0; i < 3; ++i) {
        k.lo[i] = Lanes{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
        k.hi[i] = -k.lo[i];
    }
    k.bit = LaneMask{0, 0, 0, 0};
    for (int l = 0; l < count; ++l) {
        const Body& b = *items[l];
        const bool exact = b.kind == Collider::Shape::Box && b.axisAligned;
        // An unrotated box is its own bounding box (Bullet's box has a margin on top).
        const btVector3 lo = exact ? b.segA - b.half : b.aabbMin, hi = exact ? b.segA + b.half : b.aabbMax;
        for (int i = 0; i < 3; ++i) {
            k.lo[i][l] = lo[i];
            k.hi[i][l] = hi[i];
        }
        k.bit[l] = static_cast<std::int32_t>(b.bit());
        k.exact |= std::uint8_t(exact << l);
        k.trigger |= std::uint8_t((b.role == Role::Trigger) << l);
    }
    rayBlocks_.push_back(k);
    for (int l = 0; l < 4; ++l) rayBodies_.push_back(l < count ? items[l] : nullptr);
    return static_cast<int>(rayBlocks_.size()) - 1;
}

// Items a tree leaf holds at most (four blocks): testing a block costs less than stepping down a level,
// whose outcome depends on the one before it.
constexpr int kLeafItems = 16;

World::RayRef World::buildBvh(int first, int count, int depth, btVector3& mn, btVector3& mx) {
    rayDepth_ = std::max(rayDepth_, depth);
    mn = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    mx = -mn;
    btVector3 cmn = mn, cmx = mx;
    for (int i = first; i < first + count; ++i) {
        Body* b = rayOrder_[i];
        mn.setMin(b->aabbMin);
        mx.setMax(b->aabbMax);
        const btVector3 c = (b->aabbMin + b->aabbMax) * 0.5f;
        cmn.setMin(c);
        cmx.setMax(c);
    }
    if (count <= kLeafItems) {
        const int k = static_cast<int>(rayBlocks_.size());
        for (int i = 0; i < count; i += 4) addBlock(rayOrder_.data() + first + i, std::min(4, count - i));
        return {k, count};
    }
    // Binned surface-area split: the cut that makes rays touch the fewest boxes on average.
    constexpr int kBins = 12;
    // A centre's bin, 0..kBins-1 whatever the numbers (a NaN or an infinite extent must not index out).
    auto binOf = [](btScalar c, btScalar lo, btScalar w) {
        const btScalar f = (c - lo) / w * kBins;
        return f >= 0 ? (f < kBins ? static_cast<int>(f) : kBins - 1) : 0;
    };
    auto area = [](const btVector3& a, const btVector3& b) {
        const btVector3 e = (b - a).absolute();
        return e.x() * e.y() + e.y() * e.z() + e.z() * e.x();
    };
    auto begin = rayOrder_.begin() + first, end = begin + count;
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
            const int k = binOf(c, lo, w);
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
            return binOf(c, lo, w) <= bestBin;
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
    const int me = static_cast<int>(rayNodes_.size());
    rayNodes_.emplace_back();
    btVector3 lmn, lmx, rmn, rmx;
    const RayRef l = buildBvh(first, left, depth + 1, lmn, lmx);
    const RayRef r = buildBvh(first + left, count - left, depth + 1, rmn, rmx);
    RayNode& node = rayNodes_[me];
    for (int i = 0; i < 3; ++i) {
        node.lo[i] = Lanes{lmn[i], rmn[i], BT_LARGE_FLOAT, BT_LARGE_FLOAT};
        node.hi[i] = Lanes{lmx[i], rmx[i], -BT_LARGE_FLOAT, -BT_LARGE_FLOAT};
    }
    node.child[0] = l;
    node.child[1] = r;
    node.count = 2;
    return {me, 0};
}

// A node of four lanes from a binary node: its children, an inner child replaced by its own two.
int World::widen(const std::vector<RayNode>& binary, int at, int depth) {
    rayDepth_ = std::max(rayDepth_, depth);
    const int me = static_cast<int>(rayNodes_.size());
    rayNodes_.emplace_back();
    RayNode w;
    for (int i = 0; i < 3; ++i) {
        w.lo[i] = Lanes{BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT};
        w.hi[i] = -w.lo[i];
    }
    auto lane = [&](const RayNode& from, int c) {
        for (int i = 0; i < 3; ++i) {
            w.lo[i][w.count] = from.lo[i][c];
            w.hi[i][w.count] = from.hi[i][c];
        }
        w.child[w.count++] = from.child[c];
    };
    const RayNode& b = binary[at];
    for (int c = 0; c < 2; ++c) {
        if (b.child[c].count > 0) {
            lane(b, c);
        } else {
            const RayNode& g = binary[b.child[c].first];
            lane(g, 0);
            lane(g, 1);
        }
    }
    for (int c = 0; c < w.count; ++c)
        if (w.child[c].count == 0) w.child[c].first = widen(binary, w.child[c].first, depth + 1);
    rayNodes_[me] = w;
    return me;
}

void World::rebuildBvh() {
    bvhDirty_ = false;
    rayBlocks_.clear();
    rayBodies_.clear();
    rayNodes_.clear();
    rayRoot_ = {};
    rayBig_ = 0;
    rayDepth_ = 0;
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
    auto isBig = [&](Body* b) {
        const btVector3 e = b->aabbMax - b->aabbMin;
        return e[e.maxAxis()] > big && all.size() > 8;
    };
    rayOrder_.clear();
    for (Body* b : all)
        if (isBig(b)) rayOrder_.push_back(b);
    const int nBig = static_cast<int>(rayOrder_.size());
    for (int i = 0; i < nBig; i += 4) addBlock(rayOrder_.data() + i, std::min(4, nBig - i));
    rayBig_ = static_cast<int>(rayBlocks_.size());
    rayOrder_.clear();
    for (Body* b : all)
        if (!isBig(b)) rayOrder_.push_back(b);
    if (!rayOrder_.empty()) {
        // The root's own box is not kept: its children's boxes lie inside it.
        btVector3 rmn, rmx;
        rayRoot_ = buildBvh(0, static_cast<int>(rayOrder_.size()), 0, rmn, rmx);
        if (rayRoot_.count == 0) {
            std::vector<RayNode> binary;
            binary.swap(rayNodes_);
            rayDepth_ = 0;
            rayRoot_.first = widen(binary, rayRoot_.first, 0);
        }
    }
    // A walk holds at most three waiting siblings per level below the node it is in.
    rayStack_.assign(3 * static_cast<std::size_t>(rayDepth_) + 4, {});
}

void World::rayBvh(RayQuery& q) {
    q.blocks = rayBlocks_.data();
    q.bodies = rayBodies_.data();
    for (int k = 0; k < rayBig_; ++k) q.testBlock(k);
    if (rayRoot_.count == 0 && rayNodes_.empty()) return;
    RayRef* const stack = rayStack_.data();
    int top = 0;
    stack[top++] = rayRoot_;
    while (top > 0) {
        const RayRef ref = stack[--top];
        if (ref.count > 0) {
            for (int k = ref.first; k < ref.first + (ref.count + 3) / 4; ++k) q.testBlock(k);
            continue;
        }
        const RayNode& n = rayNodes_[ref.first];
        Lanes t;
        unsigned in = q.slabs(n.lo, n.hi, t) & ((1u << n.count) - 1);
        // The children the ray enters, nearest on top of the stack, so hits found there prune the rest;
        // of equally near ones the first lane first.
        RayRef c[4];
        btScalar d[4];
        int k = 0;
        for (; in; in &= in - 1) {
            const int l = __builtin_ctz(in);
            int j = k++;
            for (; j > 0 && d[j - 1] <= t[l]; --j) {
                d[j] = d[j - 1];
                c[j] = c[j - 1];
            }
            d[j] = t[l];
            c[j] = n.child[l];
        }
        for (int j = 0; j < k; ++j) stack[top++] = c[j];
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
    return q.result();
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
    /// Whether a hit on `b` would be thrown away anyway (another layer, or `skip`).
    bool unwanted(Body& b) const { return !(b.bit() & mask) || (skip && skip(b)); }
    // Objects every hit on which would be skipped are not swept at all: a cast that starts inside the
    // caster's own capsule would otherwise pay a full penetration sweep against it.
    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        if (self && o == &self->object) return false;
        if (o->getUserIndex() == kUserBody) return !unwanted(*static_cast<Body*>(o->getUserPointer()));
        if (o->getUserIndex() != kUserRigid) return false;
        const auto& parts = static_cast<Rigid*>(o->getUserPointer())->parts;
        return !parts.empty() &&
               !std::all_of(parts.begin(), parts.end(), [&](Body* b) { return unwanted(*b); });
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
