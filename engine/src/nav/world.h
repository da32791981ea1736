#pragma once
// Internals of navigation: one Recast-built Detour mesh per scene, a query object and a DetourCrowd that
// moves the agents.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"

namespace engine {
class PhysicsWorld;
}

namespace engine::nav::detail {

/// One registered agent.
class World;
struct Agent {
    World* world = nullptr;
    NavMeshAgent* comp = nullptr;
    Transform* transform = nullptr;
    /// Index in the crowd, or -1 while off the mesh (or before a mesh exists).
    int idx = -1;
    bool hasDest = false;
    /// The destination as asked for, to recognise a repeated request without any query.
    Vec3 asked{0.f};
    /// Where the crowd was sent (on the mesh).
    Vec3 target{0.f};
    dtPolyRef targetRef = 0;
    bool arrived = false;
    /// Close to the end: steering round walls is off so it can reach points beside them.
    bool nearEnd = false;
    /// The speed it is held to while braking for its stopping distance.
    float speedCap = -1;
    std::uint64_t version = UINT64_MAX;
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

class World {
public:
    explicit World(Engine& e) : engine_(e) {}
    ~World();

    bool build(const std::vector<float>& verts, const std::vector<int>& tris, const NavBuildSettings& s);
    /// Takes a mesh built before (meshData() of that build) for the same settings; false when Detour
    /// does not take the data.
    bool load(const std::string& tile, const NavBuildSettings& s);
    /// The Detour tile data of the mesh in use ("" without one).
    const std::string& meshData() const { return data_; }
    void clear();
    bool hasMesh() const { return mesh_ != nullptr; }
    int polygonCount() const;

    void add(NavMeshAgent& a);
    void remove(NavMeshAgent& a);
    /// Applies changed speed/acceleration to the crowd agent.
    void params(Agent& a);
    bool setDestination(Agent& a, const Vec3& p);
    bool warp(Agent& a, const Vec3& p);
    void stop(Agent& a, bool stopped);
    float remaining(const Agent& a) const;
    Vec3 velocity(const Agent& a) const;

    std::optional<Vec3> nearest(const Vec3& p, const Vec3& halfExtents, dtPolyRef* ref) const;
    std::vector<Vec3> path(const Vec3& from, const Vec3& to) const;
    void update(float dt);
    int agentCount() const { return static_cast<int>(agents_.size()); }
    long moveRequests() const { return requests_; }

private:
    /// Makes the mesh and query from Detour tile data (which the mesh then owns or frees).
    bool adopt(unsigned char* data, int size);
    /// The crowd of the mesh, made on first use; nullptr without a mesh (or memory for the crowd).
    dtCrowd* crowd();
    bool place(Agent& a);
    Vec3 ground(Vec3 meshPoint, PhysicsWorld* physics) const;
    void request(Agent& a);
    Engine& engine_;
    NavBuildSettings settings_;
    float cellHeight_ = 0;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, NavMeshDeleter> query_;
    std::unique_ptr<dtCrowd, NavMeshDeleter> crowd_;  // only once an agent was placed: see crowd()
    dtQueryFilter filter_;
    std::string data_;
    std::vector<std::unique_ptr<Agent>> agents_;
    long requests_ = 0;
};

inline Vec3 vec(const float* p) {
    return Vec3(p[0], p[1], p[2]);
}

}  // namespace engine::nav::detail
