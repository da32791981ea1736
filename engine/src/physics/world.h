#pragma once
// Internals of the physics world. Non-trigger colliders live in a Bullet collision world (statics,
// character capsules, rigid bodies as compounds of their colliders). Trigger colliders stay out of it,
// in their own AABB tree, so a step tests only what moves against them.

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics::detail {

inline btVector3 bt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 vec(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion bt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat quat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

/// Four floats, and four lane masks (0 or -1), for tests on four boxes at once.
using Lanes = float __attribute__((vector_size(16)));
using LaneMask = std::int32_t __attribute__((vector_size(16)));

/// What a collider is in the world.
enum class Role : std::uint8_t {
    Static,      // non-trigger, no rigid body: a Bullet collision object of its own
    Trigger,     // in the trigger tree
    RigidPart,   // non-trigger on a rigid body's object: a child of the body's compound
    Controller,  // the character capsule: a kinematic Bullet object
};

/// Marks Bullet collision objects: user index 1 = Body, 2 = Rigid.
enum : int { kUserBody = 1, kUserRigid = 2 };

struct Rigid;
class World;

/// One registered collider; it watches its transform, so a step re-reads only the poses that moved.
struct Body final : TransformWatcher {
    void transformMoved(Transform&) override;
    // What rays and trigger tests read, first, so a test touches few cache lines.
    btVector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};
    // World-space shape data for exact tests without Bullet's iterative solvers.
    btVector3 half{0, 0, 0};                 // box half extents
    btVector3 segA{0, 0, 0}, segB{0, 0, 0};  // capsule axis end points (box, sphere: both at the centre)
    btScalar radius = 0;                     // sphere and capsule
    LayerMask layerBit = 1;
    Collider::Shape kind = Collider::Shape::Box;
    Role role = Role::Static;
    bool axisAligned = true;  // no rotation: box tests skip the change of frame
    /// Moves for triggers: on a rigid body, a character capsule or a driven (nav agent) object.
    bool mover = false;
    bool built = false;
    bool refused = false;  // left out for a non-finite pose (logged once)
    bool dirty = true;
    bool moved = false;  // in the world's list of moved bodies

    World* world = nullptr;
    std::size_t index = 0;  // its place in the world's list
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    std::uint32_t id = 0;
    Rigid* rigid = nullptr;
    int partIndex = -1;
    std::uint64_t version = UINT64_MAX;
    Vec3 scale{1.f};
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::vector<btScalar> meshVerts;
    std::vector<int> meshIdx;
    btCollisionObject object;
    btDbvtNode* leaf = nullptr;
    LayerMask bit() const { return layerBit; }
    bool isConvex() const { return kind != Collider::Shape::Mesh; }
};

/// One registered rigid body; it watches its transform like a Body.
struct Rigid final : TransformWatcher {
    void transformMoved(Transform&) override;
    World* world = nullptr;
    std::size_t index = 0;
    bool moved = false;
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    bool dirty = true;
    bool kinematic = false;
    std::uint64_t version = UINT64_MAX;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btCollisionShape> empty;
    std::unique_ptr<btRigidBody> body;
    std::vector<Body*> parts;
    // Velocity kept across a rebuild of the body (a collider added, a shape changed).
    btVector3 linVel{0, 0, 0}, angVel{0, 0, 0};
};

/// Result of a sweep or ray against the world.
struct Hit {
    Body* body = nullptr;
    btScalar fraction = 1;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

class World {
public:
    explicit World(Engine& e);
    ~World();

    Engine& engine() { return engine_; }
    btDiscreteDynamicsWorld& bullet() { return *world_; }

    // Registration (components call these from onEnable/onDisable and their setters).
    void add(Collider& c);
    void remove(Collider& c);
    void changed(Collider& c);
    void add(Rigidbody& rb);
    void remove(Rigidbody& rb);
    void changed(Rigidbody& rb);
    void setDriven(GameObject& o, bool on);

    /// Builds whatever registration left pending (cheap when nothing is).
    void flush();
    void step(float dt);

    void setGravity(const Vec3& g);
    Vec3 gravity() const { return gravity_; }

    std::optional<Hit> raycast(const btVector3& from, const btVector3& dir, btScalar maxDist, LayerMask mask,
                               bool triggers, const Body* ignore = nullptr);
    std::optional<Hit> sphereCast(const btVector3& from, btScalar radius, const btVector3& dir,
                                  btScalar maxDist, LayerMask mask, bool triggers);
    /// Sweeps a Y-up capsule (half the straight part, radius) from `from` to `to` against non-trigger
    /// colliders other than `self`; hits whose normal does not oppose the motion are skipped.
    std::optional<Hit> sweepCapsule(const Body* self, btScalar radius, btScalar halfStraight,
                                    const btVector3& from, const btVector3& to);
    std::vector<Collider*> overlap(btCollisionShape& shape, const btTransform& xf, LayerMask mask,
                                   bool triggers);

    /// Re-reads a body's pose from its transform (and the world data that depends on it).
    void syncPose(Body& b);
    std::size_t count() const { return bodies_.size(); }
    Body* bodyOf(const btCollisionObject* o, int childIndex) const;

private:
    friend struct RayQuery;
    /// Four static colliders or triggers side by side, one a lane, so a ray tests them in one go and
    /// reads no Body: per axis their boxes (the collider itself for an unrotated box, else its bounding
    /// box), their layer bits (0 for an empty lane) and which lanes are triggers and exact boxes.
    struct RayBlock {
        Lanes lo[3], hi[3];
        LaneMask bit;
        std::uint8_t exact = 0;  // lanes whose box is the collider: the slab test alone decides
        std::uint8_t trigger = 0;
    };
    /// A child of a tree node: an inner node, or a leaf (a few blocks).
    struct RayRef {
        int first = 0;  // inner: node index; leaf: its first block
        int count = 0;  // leaf: items, in blocks of four from `first`; 0 for an inner node
    };
    /// An inner node; lanes [0, count) of its boxes are its children's.
    struct RayNode {
        Lanes lo[3], hi[3];
        RayRef child[4];
        int count = 0;
    };
    RayRef buildBvh(int first, int count, int depth, btVector3& mn, btVector3& mx);
    int addBlock(Body* const* bodies, int count);
    int widen(const std::vector<RayNode>& binary, int node, int depth);
    void rebuildBvh();
    void rayBvh(struct RayQuery& q);
    struct Pair {
        std::uint64_t key;
        Body* trigger;
        Body* other;
    };
    void build(Body& b);
    void unbuild(Body& b);
    void buildRigid(Rigid& r);
    void unbuildRigid(Rigid& r);
    Rigid* rigidFor(const Collider& c) const;
    bool isMover(const Body& b) const;
    void syncRigid(Rigid& r);
    /// Re-reads the poses of the bodies and rigid bodies whose transforms moved since the last call.
    void syncMoved();
    void dropPairs(Body& b);
    void updateTriggers();
    void dispatch(bool enter, Body& a, Body& b);

    Engine& engine_;
    Vec3 gravity_{0.f, -9.81f, 0.f};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    btDbvt triggers_;
    std::vector<std::unique_ptr<Body>> bodies_;
    std::vector<std::unique_ptr<Rigid>> rigids_;
    std::vector<Body*> movers_;
    friend struct Body;
    friend struct Rigid;
    std::vector<Body*> moved_;  // bodies whose transform changed since the last step
    std::vector<Rigid*> movedRigids_;
    std::unordered_map<std::uint32_t, int> driven_;  // object slot index -> count
    std::uint32_t nextId_ = 1;
    bool dirty_ = false;
    int dynamicCount_ = 0;
    std::vector<Pair> pairs_, next_;
    // Static colliders and static triggers for rays. Colliders as big as a good part of the scene (floors,
    // outer walls) come first and are tested by every ray, so their hit bounds the tree walk; they stay
    // out of the tree so its boxes stay tight. The rest are walked front to back in a bounding-volume tree.
    std::vector<Body*> rayOrder_;  // while building: the items, partitioned by the tree
    std::vector<RayBlock> rayBlocks_;
    std::vector<Body*> rayBodies_;   // the collider in each lane of each block (nullptr: empty)
    int rayBig_ = 0;                 // blocks [0, rayBig_) hold the big ones
    std::vector<RayNode> rayNodes_;  // built as a binary tree, then up to four children a node
    RayRef rayRoot_;
    int rayDepth_ = 0;
    std::vector<RayRef> rayStack_;
    bool bvhDirty_ = true;
};

/// Collects the bodies of trigger-tree leaves.
struct TreeCollect : btDbvt::ICollide {
    std::vector<Body*>* out = nullptr;
    void Process(const btDbvtNode* n) override { out->push_back(static_cast<Body*>(n->data)); }
};
/// Collects the collision objects whose broadphase boxes overlap a box.
struct BroadCollect : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* p) override {
        out->push_back(static_cast<btCollisionObject*>(p->m_clientObject));
        return true;
    }
};

/// Adds the enabled behaviours of `o` whose class overrides `hook` (their registered hook bits: no cast
/// over every component).
void listeners(GameObject& o, HookBits hook, std::vector<Ref<Behaviour>>& out);

// Exact tests on world-space shape data.
/// Ray against a body's shape; nullopt on a miss or when the origin is inside it.
std::optional<Hit> rayBody(Body& b, const btVector3& from, const btVector3& dir, btScalar maxDist);
/// Whether two bodies' shapes overlap.
bool overlaps(Body& a, Body& b);
bool overlapsShape(Body& a, btCollisionShape& shape, const btTransform& xf);

}  // namespace engine::physics::detail
