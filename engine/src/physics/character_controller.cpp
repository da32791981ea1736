// The character capsule's move: an up pass (step offset), a sliding side pass and a down pass, each made
// of capsule sweeps that stop a skin width short of what they hit.

#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "world.h"

namespace engine {

using physics::detail::Body;
using physics::detail::bt;
using physics::detail::vec;

namespace {

struct TouchRec {
    Collider* collider;
    Vec3 point, normal;
};

struct MoveState {
    Vec3 pos;
    std::uint8_t flags = CollisionNone;
    Vec3 groundNormal{0.f, 1.f, 0.f};
    Vec3 groundPoint{0.f};
    std::vector<TouchRec> touches;
};

}  // namespace

void CharacterController::setRadius(float r) {
    radius_ = r;
    refresh();
}

void CharacterController::setHeight(float h) {
    height_ = h;
    refresh();
}

std::uint8_t CharacterController::move(const Vec3& motion) {
    const float dt = engine().time().deltaTime;
    Body* b = body;
    if (b) {
        b->world->flush();
        b = body;
        if (b && b->built && b->transform->version() != b->version) b->world->syncPose(*b);
    }
    if (!b || !b->built) {
        // Not in a world (disabled, or left out for a non-finite pose): the object just moves.
        transform().translate(motion);
        velocity_ = dt > 0 ? motion / dt : Vec3(0.f);
        flags_ = CollisionNone;
        return flags_;
    }
    auto& world = *b->world;
    const float r = b->radius;
    const float halfStraight = b->half.y();
    const float skin = std::max(skinWidth_, 0.001f);
    const float cosSlope = std::cos(glm::radians(std::clamp(slopeLimit_, 0.f, 90.f)));
    const Vec3 start = vec(b->object.getWorldTransform().getOrigin());

    if (glm::length(motion) < minMoveDistance_) {
        velocity_ = Vec3(0.f);
        flags_ = CollisionNone;
        return flags_;
    }

    Vec3 lastNormal(0.f), lastPoint(0.f);
    // Each sweep reaches a skin width further than the move, so what lies within the skin counts as
    // touched, and stops a skin width short of what it hits.
    auto sweep = [&](MoveState& st, const Vec3& delta, std::uint8_t flag) -> bool {
        const float dist = glm::length(delta);
        if (dist < 1e-6f) return false;
        const Vec3 dir = delta / dist;
        auto h = world.sweepCapsule(b, r, halfStraight, bt(st.pos), bt(st.pos + dir * (dist + skin)));
        if (!h) {
            st.pos += delta;
            return false;
        }
        const float travel = std::clamp(h->fraction * (dist + skin) - skin, 0.f, dist);
        st.pos += dir * travel;
        st.flags |= flag;
        const Vec3 n = vec(h->normal);
        if (flag == CollisionBelow) {
            st.groundNormal = n;
            st.groundPoint = vec(h->point);
            if (n.y < cosSlope) {
                // Resting on an edge gives a tilted contact normal: judge the ground by the face under
                // the contact instead.
                Vec3 in = st.pos - vec(h->point);
                in.y = 0;
                const float l = glm::length(in);
                const Vec3 probe =
                    vec(h->point) - (l > 1e-5f ? in / l * 0.01f : Vec3(0.f)) + Vec3(0, 0.05f, 0);
                if (auto g = world.raycast(bt(probe), btVector3(0, -1, 0), 0.2f, kAllLayers, false, b))
                    st.groundNormal = vec(g->normal);
            }
        }
        Collider* c = h->body->collider;
        if (std::none_of(st.touches.begin(), st.touches.end(),
                         [&](const TouchRec& t) { return t.collider == c; }))
            st.touches.push_back({c, vec(h->point), n});
        lastNormal = n;
        lastPoint = vec(h->point);
        return true;
    };

    const Vec3 horiz(motion.x, 0.f, motion.z);
    auto attempt = [&](float stepUp) {
        MoveState st;
        st.pos = start;
        // Up: the rise of the move plus the step offset, so low obstacles pass underneath.
        const float upDist = stepUp + std::max(0.f, motion.y);
        float risen = upDist;
        if (upDist > 0) {
            const float before = st.pos.y;
            const bool hit = sweep(st, Vec3(0, upDist, 0), 0);
            risen = st.pos.y - before;
            // Only a ceiling met within the move's own rise counts as above.
            if (hit && risen < std::max(0.f, motion.y)) st.flags |= CollisionAbove;
        }
        const float stepRisen = std::min(stepUp, risen);
        // Side: slide along what blocks; walls (too steep to walk) are slid along horizontally.
        Vec3 remaining = horiz;
        for (int iter = 0; iter < 4 && glm::length(remaining) > 1e-5f; ++iter) {
            const Vec3 target = st.pos + remaining;
            if (!sweep(st, remaining, CollisionSides)) break;
            remaining = target - st.pos;
            const Vec3 n = lastNormal;
            // A walkable face is slid along (up a slope) only where it is low enough to step on;
            // anything higher, such as the rounded-over edge of a tall block, is a wall.
            if (n.y < cosSlope || lastPoint.y > start.y - halfStraight - r + stepOffset_ + 1e-3f) {
                Vec3 nh(n.x, 0.f, n.z);
                if (glm::length(nh) > 1e-5f) {
                    nh = glm::normalize(nh);
                    remaining -= nh * glm::dot(remaining, nh);
                }
                remaining.y = 0;
            } else {
                remaining -= n * glm::dot(remaining, n);
            }
        }
        // Down: back by the step taken plus the move's own fall.
        const float downDist = stepRisen + std::max(0.f, -motion.y);
        if (downDist > 0) sweep(st, Vec3(0, -downDist, 0), CollisionBelow);
        return st;
    };

    MoveState st = attempt(stepOffset_ > 0 && glm::length(horiz) > 1e-6f ? stepOffset_ : 0.f);
    // A step that ends on ground too steep to stand on, or higher than the step offset above the feet
    // (the rounded bottom riding up a tall edge), is not taken: move without stepping.
    const float feet = start.y - halfStraight - r;
    if (stepOffset_ > 0 && (st.flags & CollisionBelow) && st.pos.y > start.y + 1e-4f &&
        (st.groundNormal.y < cosSlope || st.groundPoint.y > feet + stepOffset_ + 1e-3f))
        st = attempt(0.f);

    // What the sweeps leave of a move that is blocked (standing on the ground with only gravity to
    // move) is rounding, which differs between machines: a capsule that moves less than a hundredth of
    // a millimetre stays where it stood and has no velocity.
    if (glm::length(st.pos - start) < 1e-5f) st.pos = start;
    const Vec3 offset = transform().rotation() * (center() * transform().lossyScale());
    transform().setPosition(st.pos - offset);
    world.syncPose(*b);
    velocity_ = dt > 0 ? (st.pos - start) / dt : Vec3(0.f);
    flags_ = st.flags;

    if (!st.touches.empty()) {
        const float len = glm::length(motion);
        const Vec3 dir = len > 0 ? motion / len : Vec3(0.f);
        std::vector<Ref<Behaviour>> targets;
        physics::detail::listeners(gameObject(), HookControllerHit, targets);
        for (const TouchRec& t : st.touches) {
            Ref<Collider> other(t.collider);
            ControllerHit hit;
            hit.controller = this;
            hit.point = t.point;
            hit.normal = t.normal;
            hit.moveDirection = dir;
            hit.moveLength = len;
            for (auto& ref : targets) {
                Behaviour* bh = ref.get();
                if (!bh || !other || !bh->isActiveAndEnabled()) continue;
                hit.collider = other.get();
                hit.rigidbody = hit.collider->attachedRigidbody();
                engine().guarded("onControllerColliderHit", bh, [&] { bh->onControllerColliderHit(hit); });
            }
        }
    }
    return flags_;
}

void CharacterController::describe(Describe& d) {
    d.field("center", &CharacterController::center_)
        .field("layer", &CharacterController::layer_)
        .field("radius", &CharacterController::radius_)
        .field("height", &CharacterController::height_)
        .field("stepOffset", &CharacterController::stepOffset_)
        .field("slopeLimit", &CharacterController::slopeLimit_)
        .field("skinWidth", &CharacterController::skinWidth_)
        .field("minMoveDistance", &CharacterController::minMoveDistance_);
}

}  // namespace engine
