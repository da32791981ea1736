#pragma once
// The navigation service (engine.service<NavMesh>()): the mesh built from the scene's static colliders
// when a scene loads, path and nearest-point queries, and the agents it moves once per frame.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/input/path_query.h"

namespace engine {

class Engine;
class Scene;
namespace nav::detail {
class World;
}

/// What the mesh is built for (the scene settings' nav values).
struct NavBuildSettings {
    /// Metres kept clear of walls.
    float agentRadius = 0.5f;
    /// Metres of headroom an agent needs.
    float agentHeight = 2.f;
    /// Highest ledge an agent steps up.
    float agentClimb = 0.4f;
    /// Steepest walkable slope, degrees.
    float agentSlope = 45.f;
};

class NavMesh final : public PathQuery {
public:
    /// An empty mesh for `engine` (which must outlive it).
    explicit NavMesh(Engine& engine);
    /// Frees the mesh and the agents' crowd.
    ~NavMesh() override;
    /// Not copyable.
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Builds from the scene's static non-trigger colliders (not those on rigid bodies, character
    /// capsules or agents) with the scene's nav settings. False, logged, when nothing walkable was found.
    /// A mesh baked into the data or kept in the cache folder for the same colliders and settings is taken
    /// instead of building, and a mesh built is kept in the cache folder; a cache file that is stale or
    /// damaged (a baked one that is damaged) is noted in the log and built again.
    bool build(Scene& scene);
    /// The folder where built meshes are kept between runs (DIR/navmesh/SCENE.navmesh); "" (the default)
    /// keeps none.
    void setCacheDir(std::string dir) { cacheDir_ = std::move(dir); }
    /// The folder (or mounted pack) of meshes baked when the data was packed (DIR/navmesh/SCENE.navmesh,
    /// read through the asset layer), tried before the cache; "" = none.
    void setBakedDir(std::string dir) { bakedDir_ = std::move(dir); }
    /// The file the mesh of `scene` is kept in under `dir` (baked or cache folder):
    /// DIR/navmesh/SCENE.navmesh, with characters a file name cannot hold as '_'.
    static std::string keptMeshPath(const std::string& dir, const std::string& scene);
    /// Whether the last build(Scene&) took a kept mesh (baked or cached) instead of building.
    bool lastFromCache() const { return fromCache_; }
    /// Builds from world-space triangles (three indices each).
    bool build(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
               const NavBuildSettings& s);
    /// Drops the mesh (agents stay registered and go back on the next mesh).
    void clear();
    /// Whether a mesh is built.
    bool hasMesh() const;
    /// Walkable polygons in the mesh; 0 without one.
    int polygonCount() const;

    /// Nearest point on the mesh within `searchRadius` (horizontal; twice that vertically).
    std::optional<Vec3> nearestPoint(const Vec3& p, float searchRadius = 2.f) const;
    /// Corner points of the straight path from `from` to `to` (ends included; to the nearest reachable
    /// point when `to` cannot be reached); empty when either end is off the mesh.
    std::vector<Vec3> findPath(const Vec3& from, const Vec3& to) const override;

    /// Moves every agent by `dt` seconds (the nav system calls it once per frame).
    void update(float dt);
    /// Agents registered.
    int agentCount() const;
    /// How many move requests (path queries) agents have made so far: a repeated destination makes none.
    long moveRequests() const;

    // Engine internals.
    nav::detail::World& impl() { return *w_; }

private:
    bool loadCached(const std::string& path, std::uint64_t key, const NavBuildSettings& s,
                    const std::string& scene, bool noteStale);
    std::unique_ptr<nav::detail::World> w_;
    std::string cacheDir_;
    std::string bakedDir_;
    bool fromCache_ = false;
};

}  // namespace engine
