/*
 * Keeps position, rotation and scale relative to a parent and works out world values on demand by
 * walking up the parent chain; no world matrix is stored. Setters for world values convert into
 * the parent's space first. A change goes through touch, which gives the transform and its
 * descendants new versions and tells their watchers, so code that caches world data can see that
 * it is stale.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {
// One counter serves all transforms, so a version number is not given out twice and a later change
// has the higher number.
std::uint64_t g_transformVersion = 0;
}

void Transform::touch() {
    version_ = ++g_transformVersion;
    for (TransformWatcher* w : watchers_) w->transformMoved(*this);
    // Descendants are touched too, since their world pose moves with this one although their local
    // values stay the same.
    for (Transform* c : children_) c->touch();
}

void Transform::unwatch(TransformWatcher* w) {
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), w), watchers_.end());
}

// With keepWorld the object stays where it is in the world; without it the local values are kept
// and the world pose follows the new parent.
void Transform::setParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read before parent_ changes, as these walk the old chain.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keepWorld) {
        setPosition(wp);
        setRotation(wr);
        // World scale 6 under a parent of scale 2 gives local 3. On an axis where the parent's
        // scale is 0 the division is skipped and the world value is used.
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1);
        localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                           ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    touch();
    // Without a parent the object counts as being under an active one.
    owner_->refreshActive(parent_ ? parent_->gameObject().activeInHierarchy() : true);
}

Mat4 Transform::localToWorld() const {
    // Scale applies first, then rotation, then translation; the parent's matrix goes on the left,
    // so it applies last.
    Mat4 m =
        glm::translate(Mat4(1.f), localPos_) * glm::mat4_cast(localRot_) * glm::scale(Mat4(1.f), localScale_);
    return parent_ ? parent_->localToWorld() * m : m;
}

bool Transform::isFinite() const {
    const Mat4 m = localToWorld();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (!std::isfinite(m[c][r])) return false;
    return true;
}

void Transform::reportNotFinite(const char* system) const {
    const GameObject& o = gameObject();
    // The key is built from system, slot and slot generation, so repeated reports by one system
    // about one object share a key.
    log::errorFirst(std::string("not-finite:") + system + ":" + std::to_string(o.slotIndex()) + ":" +
                        std::to_string(o.slotGen()),
                    std::string(system) + ": object '" + o.name() +
                        "' has a non-finite position, rotation or scale; it is left out");
}

Vec3 Transform::position() const {
    return parent_ ? Vec3(parent_->localToWorld() * Vec4(localPos_, 1.f)) : localPos_;
}

Quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRot_ : localRot_;
}

// Multiplies the scales axis by axis and ignores rotation, so it is not exact when a parent is
// scaled unevenly and the child is turned.
Vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setPosition(const Vec3& p) {
    // For a parent at x = 10 with scale 2, world x = 14 becomes local x = 2.
    localPos_ = parent_ ? Vec3(glm::inverse(parent_->localToWorld()) * Vec4(p, 1.f)) : p;
    touch();
}

void Transform::setRotation(const Quat& q) {
    localRot_ = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * q) : q;
    touch();
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 d = target - position();
    // A target at the object's own position gives no direction, so the rotation is left alone.
    if (glm::length(d) < 1e-6f) return;
    setRotation(quatLookRotation(d, worldUp));
}

void Transform::rotate(const Vec3& eulerDeg, bool worldSpace) {
    const Quat r = quatFromEuler(eulerDeg);
    // The side of the product decides the axes: on the left the turn is about world axes, on the
    // right about the object's own.
    if (worldSpace)
        setRotation(glm::normalize(r * rotation()));
    else
        setLocalRotation(glm::normalize(localRot_ * r));
}

void Transform::translate(const Vec3& delta, bool worldSpace) {
    // A local delta is turned by the rotation but not scaled, so its length is in world units.
    setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

Vec3 Transform::transformPoint(const Vec3& local) const {
    return Vec3(localToWorld() * Vec4(local, 1.f));
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.f));
}

}  // namespace engine
