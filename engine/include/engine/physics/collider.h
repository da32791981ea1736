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
class World;
}  // namespace physics::detail

/// Layer bits for queries: bit n stands for layer n (0..31).
using LayerMask = std::uint32_t;
/// The layer a collider starts on.
inline constexpr int kDefaultLayer = 0;
/// "Ignore Raycast": left out of queries with the default mask.
inline constexpr int kIgnoreRaycastLayer = 2;
/// Every layer.
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
/// Every layer except "Ignore Raycast" (2): what queries see unless told otherwise.
inline constexpr LayerMask kDefaultRaycastLayers = ~(LayerMask(1) << kIgnoreRaycastLayer);

/// A world-space axis-aligned box.
struct Bounds {
    /// Lowest and highest corners, world units.
    Vec3 min{0.f}, max{0.f};
    /// The box's middle point.
    Vec3 center() const { return (min + max) * 0.5f; }
    /// Full edge lengths (max - min).
    Vec3 size() const { return max - min; }
    /// Whether `p` is inside or on the box.
    bool contains(const Vec3& p) const {
        return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y && p.z <= max.z;
    }
};

/// Base of every collision shape. Its pose is the object's transform (scale included) plus `center`;
/// moving the object in any way (teleport, parenting, animation) moves the collider at the next step.
class Collider : public Component {
public:
    /// Which shape a collider is (fixed by its type).
    enum class Shape : std::uint8_t { Box, Sphere, Capsule, Mesh };
    /// Leaves the physics world if still in it.
    ~Collider() override;

    /// This collider's shape.
    Shape shape() const { return shape_; }
    /// Triggers report enter and leave and do not block (default false).
    bool isTrigger() const { return isTrigger_; }
    /// Makes the collider a trigger or a solid; takes effect at the next step.
    void setTrigger(bool on);
    /// Offset of the shape in the object's local space.
    const Vec3& center() const { return center_; }
    /// Moves the shape within its object (local units, default 0); from the next step.
    void setCenter(const Vec3& c);
    /// 0..31; queries filter on it (layer 2 is "Ignore Raycast").
    int layer() const { return layer_; }
    /// Puts the collider on layer `l` & 31 (default 0).
    void setLayer(int l);

    /// The rigid body this collider moves with (on its object or the nearest parent), or nullptr.
    Rigidbody* attachedRigidbody() const;
    /// The owning object's tag, for the zone tests of trigger handlers.
    const std::string& tag() const { return gameObject().tag(); }
    /// Whether the owning object's tag is `t`.
    bool compareTag(std::string_view t) const { return gameObject().compareTag(t); }
    /// World bounds as of the last physics step or query (an empty box while not in the world).
    Bounds bounds() const;

    /// Joins the physics world (from the next step).
    void onEnable() override;
    /// Leaves the physics world.
    void onDisable() override;
    /// Leaves the physics world for good.
    void onDestroy() override;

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

private:
    friend class physics::detail::World;
    friend class CharacterController;
    // The physics world's record of this collider (null while it is not in the world).
    physics::detail::Body* body = nullptr;
};

/// A box of `size` (full edge lengths, local space).
class BoxCollider : public Collider {
public:
    /// A 1 x 1 x 1 box.
    BoxCollider() : Collider(Shape::Box) {}
    /// Full edge lengths, local units (default 1, 1, 1).
    const Vec3& size() const { return size_; }
    /// Sets the edge lengths (local units); from the next step.
    void setSize(const Vec3& s);
    /// Its scene fields: size, and the collider's own.
    static void describe(Describe& d);

private:
    Vec3 size_{1.f};
};

/// A sphere of `radius` (scaled by the largest axis of the object's scale).
class SphereCollider : public Collider {
public:
    /// A sphere of radius 0.5.
    SphereCollider() : Collider(Shape::Sphere) {}
    /// Radius in local units (default 0.5).
    float radius() const { return radius_; }
    /// Sets the radius (local units); from the next step.
    void setRadius(float r);
    /// Its scene fields: radius, and the collider's own.
    static void describe(Describe& d);

private:
    float radius_ = 0.5f;
};

/// A capsule of `radius` and total `height` (caps included) along a local axis (`direction` 0 = X,
/// 1 = Y, 2 = Z).
class CapsuleCollider : public Collider {
public:
    /// A capsule of radius 0.5 and height 2 along Y.
    CapsuleCollider() : Collider(Shape::Capsule) {}
    /// Radius in local units (default 0.5).
    float radius() const { return radius_; }
    /// Total height in local units, caps included (default 2).
    float height() const { return height_; }
    /// The axis it lies along: 0 = X, 1 = Y (default), 2 = Z.
    int direction() const { return direction_; }
    /// Sets the radius (local units); from the next step.
    void setRadius(float r);
    /// Sets the total height (local units); from the next step.
    void setHeight(float h);
    /// Sets the axis (0, 1 or 2); from the next step.
    void setDirection(int axis);
    /// Its scene fields: radius, height, direction, and the collider's own.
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
    /// An empty mesh (collides with nothing until it has triangles).
    MeshCollider() : Collider(Shape::Mesh) {}
    /// The mesh's points, local units.
    const std::vector<Vec3>& vertices() const { return vertices_; }
    /// Three indices into vertices() per triangle.
    const std::vector<int>& triangles() const { return triangles_; }
    /// Replaces the vertices and triangles (local units); from the next step.
    void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
    /// The model file the triangles come from ("" = the vertices and triangles fields).
    const std::string& meshFile() const { return mesh_; }
    /// Reads its model file the first time, then joins the world.
    void onEnable() override;
    /// Its scene fields: vertices, triangles, mesh, and the collider's own.
    static void describe(Describe& d);

private:
    void loadMeshFile();
    std::vector<Vec3> vertices_;
    std::vector<int> triangles_;
    std::string mesh_;
    std::string loaded_;
};

}  // namespace engine
