#pragma once
// Position, rotation and scale of a game object relative to its parent, and the world pose derived
// from them. Rotations are quaternions; Euler helpers use the engine's degrees convention (math.h).

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;
class Transform;

/// Told when a transform it watches changes, or an ancestor of it does (physics follows moved objects
/// without visiting the ones that stay put).
class TransformWatcher {
public:
    /// Called at once on each change, with the watched transform (`t` moved itself or an ancestor moved).
    virtual void transformMoved(Transform& t) = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform {
public:
    /// Made by its GameObject (`owner` is never nullptr).
    explicit Transform(GameObject* owner) : owner_(owner) {}

    /// The object this transform belongs to.
    GameObject& gameObject() const { return *owner_; }
    /// nullptr for a root object.
    Transform* parent() const { return parent_; }
    /// Direct children in the order they were parented.
    const std::vector<Transform*>& children() const { return children_; }
    /// Re-parents, keeping the world pose when `keepWorld` (the default), else the local values; a parent
    /// that would make a cycle (itself, a descendant) is ignored.
    void setParent(Transform* parent, bool keepWorld = true);

    /// Metres, in the parent's space (world space for a root).
    const Vec3& localPosition() const { return localPos_; }
    /// Rotation relative to the parent.
    const Quat& localRotation() const { return localRot_; }
    /// Scale relative to the parent; default 1.
    const Vec3& localScale() const { return localScale_; }
    /// Sets the local position in metres; the children follow and the watchers are told.
    void setLocalPosition(const Vec3& p) {
        localPos_ = p;
        touch();
    }
    /// Sets the local rotation as given (not normalised).
    void setLocalRotation(const Quat& q) {
        localRot_ = q;
        touch();
    }
    /// Sets the local scale.
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        touch();
    }
    /// Local Euler angles in degrees, each 0..360.
    Vec3 localEulerAngles() const { return eulerFromQuat(localRot_); }
    /// Sets the local rotation from Euler degrees (Z, then X, then Y).
    void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(quatFromEuler(deg)); }

    /// World position in metres.
    Vec3 position() const;
    /// World rotation (the parents' rotations times the local one).
    Quat rotation() const;
    /// The product of the local scales up the hierarchy (rotation ignored, hence lossy).
    Vec3 lossyScale() const;
    /// Sets the world position (metres) through the parent's inverse matrix.
    void setPosition(const Vec3& p);
    /// Sets the world rotation; the local one is normalised under a parent.
    void setRotation(const Quat& q);
    /// World Euler angles in degrees, each 0..360.
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    /// Sets the world rotation from Euler degrees (Z, then X, then Y).
    void setEulerAngles(const Vec3& deg) { setRotation(quatFromEuler(deg)); }

    /// World +Z of the object (unit length).
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    /// World +X of the object.
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    /// World +Y of the object.
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    /// Turns so forward points at `target` (world position).
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
    /// Rotates by Euler degrees, in local space by default or world space.
    void rotate(const Vec3& eulerDeg, bool worldSpace = false);
    /// Moves by `delta` metres, along world axes by default or the object's own axes (scale ignored).
    void translate(const Vec3& delta, bool worldSpace = true);

    /// Local-to-world matrix.
    Mat4 localToWorld() const;
    /// A point from this object's space (scale included) to world space.
    Vec3 transformPoint(const Vec3& local) const;
    /// A world point into this object's space; not finite for a zero scale.
    Vec3 inverseTransformPoint(const Vec3& world) const;

    /// True when the world pose (position, rotation, scale: every element of localToWorld) is finite.
    bool isFinite() const;
    /// Logs once per object and `system` ("Physics", "Navigation", "Render") that this object's pose is
    /// not finite and the system leaves it out.
    void reportNotFinite(const char* system) const;

    /// Bumped on every change of this transform or an ancestor; systems (physics) compare it to know
    /// when an object was moved from outside.
    std::uint64_t version() const { return version_; }
    /// Adds / removes a watcher (the watcher removes itself before it goes).
    void watch(TransformWatcher* w) { watchers_.push_back(w); }
    /// Removes every registration of `w`; nothing when it is not watching.
    void unwatch(TransformWatcher* w);

private:
    void touch();
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPos_{0.f};
    Quat localRot_{1.f, 0.f, 0.f, 0.f};
    Vec3 localScale_{1.f};
    std::uint64_t version_ = 0;
    std::vector<TransformWatcher*> watchers_;
};

}  // namespace engine
