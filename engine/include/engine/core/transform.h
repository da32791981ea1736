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
    virtual void transformMoved(Transform& t) = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform {
public:
    explicit Transform(GameObject* owner) : owner_(owner) {}

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    /// Re-parents, keeping the world pose when `keepWorld` (the default), else the local values.
    void setParent(Transform* parent, bool keepWorld = true);

    const Vec3& localPosition() const { return localPos_; }
    const Quat& localRotation() const { return localRot_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(const Vec3& p) {
        localPos_ = p;
        touch();
    }
    void setLocalRotation(const Quat& q) {
        localRot_ = q;
        touch();
    }
    void setLocalScale(const Vec3& s) {
        localScale_ = s;
        touch();
    }
    Vec3 localEulerAngles() const { return eulerFromQuat(localRot_); }
    void setLocalEulerAngles(const Vec3& deg) { setLocalRotation(quatFromEuler(deg)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& p);
    void setRotation(const Quat& q);
    /// World Euler angles in degrees, each 0..360.
    Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
    void setEulerAngles(const Vec3& deg) { setRotation(quatFromEuler(deg)); }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    /// Turns so forward points at `target` (world position).
    void lookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
    /// Rotates by Euler degrees, in local space by default or world space.
    void rotate(const Vec3& eulerDeg, bool worldSpace = false);
    void translate(const Vec3& delta, bool worldSpace = true);

    /// Local-to-world matrix.
    Mat4 localToWorld() const;
    Vec3 transformPoint(const Vec3& local) const;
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
