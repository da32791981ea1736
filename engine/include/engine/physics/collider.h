#pragma once
// Collision shapes on scene objects. A collider blocks the character capsule, rigid bodies and queries;
// a trigger collider (isTrigger) blocks nothing and reports enter/leave to the behaviours of both objects
// when a moving collider (one on a rigid body, the character capsule, or a nav agent's object) overlaps it.
// Enter and leave come from the physics step, after every fixedUpdate and before the frame's updates, to
// the enabled behaviours of both objects (and of a rigid body's object for its children's colliders).
// Each collider of an object counts on its own. A collider that leaves the world while inside a trigger
// (its object deactivated or destroyed, the collider disabled) sends no leave; back on, it enters anew.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Describe;
class Rigidbody;
namespace physics::detail {
struct Body;
}

/// Layer bits for queries: bit n stands for layer n (0..31).
using LayerMask = std::uint32_t;
inline constexpr int kDefaultLayer = 0;
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
/// Every layer except "Ignore Raycast" (2): what queries see unless told otherwise.
inline constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask(1) << kIgnoreRaycastLayer);

/// A world-space axis-aligned box.
struct Bounds {
    Vec3 min{0.f}, max{0.f};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    bool contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

/// Base of every collision shape. Its pose is the object's transform (scale included) plus `center`;
/// moving the object in any way (teleport, parenting, animation) moves the collider at the next step.
class Collider : public Component {
public:
    enum class Shape : std::uint8_t { Box, Sphere, Capsule, Mesh };
    ~Collider() override;

    Shape shape() const { return shape_; }
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    /// Offset of the shape in the object's local space.
    const Vec3& center() const { return center_; }
    void setCenter(const Vec3& c);
    /// 0..31; queries filter on it (layer 2 is "Ignore Raycast").
    int layer() const { return layer_; }
    void setLayer(int l);

    /// The rigid body this collider moves with (on its object or the nearest parent), or nullptr.
    Rigidbody* attachedRigidbody() const;
    /// The owning object's tag, for the zone tests of trigger handlers.
    const std::string& tag() const { return gameObject().tag(); }
    bool compareTag(std::string_view t) const { return gameObject().compareTag(t); }
    /// World bounds as of the last physics step or query (an empty box while not in the world).
    Bounds bounds() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // Engine internals.
    physics::detail::Body* body = nullptr;
    /// Re-reads the shape's fields into the world (setters call it; call it after editing fields).
    void refresh();

protected:
    explicit Collider(Shape s) : shape_(s) {}
    /// The fields every collider has, for the scene files: isTrigger (alias trigger), center, layer.
    static void describeCollider(Describe& d);

    Shape shape_;
    bool isTrigger_ = false;
    Vec3 center_{0.f};
    int layer_ = kDefaultLayer;
};

/// A box of `size` (full edge lengths, local space).
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    const Vec3& size() const { return size_; }
    void setSize(const Vec3& s);
    static void describe(Describe& d);

private:
    Vec3 size_{1.f};
};

/// A sphere of `radius` (scaled by the largest axis of the object's scale).
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius() const { return radius_; }
    void setRadius(float r);
    static void describe(Describe& d);

private:
    float radius_ = 0.5f;
};

/// A capsule of `radius` and total `height` (caps included) along a local axis (`direction` 0 = X,
/// 1 = Y, 2 = Z).
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void setRadius(float r);
    void setHeight(float h);
    void setDirection(int axis);
    static void describe(Describe& d);

private:
    float radius_ = 0.5f;
    float height_ = 2.f;
    int direction_ = 1;
};

/// A static triangle mesh: `vertices` (local space) and `triangles` (three indices per triangle), or
/// the triangles of a glTF model file (`mesh`, "models/NAME.glb" in the scenes folder), read when the
/// collider is first enabled; a file that cannot be used is logged and leaves the collider empty.
/// Mesh colliders do not move with rigid bodies; they stay where their object is (moved by transform).
class MeshCollider : public Collider {
public:
    MeshCollider() : Collider(Shape::Mesh) {}
    const std::vector<Vec3>& vertices() const { return vertices_; }
    const std::vector<int>& triangles() const { return triangles_; }
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    /// The model file the triangles come from ("" = the vertices and triangles fields).
    const std::string& meshFile() const { return mesh_; }
    void onEnable() override;
    static void describe(Describe& d);

private:
    void loadMeshFile();
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    std::string mesh_;
    std::string loaded_;
};

}  // namespace engine
