// The Recast pipeline: rasterise the triangles into voxels, keep what an agent can stand on, partition it
// into regions and polygons, and hand them to Detour as a single-tile mesh.

#include <Recast.h>

#include <DetourNavMeshBuilder.h>
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "nav_cache.h"
#include "world.h"

namespace engine::nav::detail {
namespace {

// Frees Recast's intermediate data however the build ends.
struct RecastData {
    // These start null, which Recast's free functions accept, so a build can return after any
    // step.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~RecastData() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// build() sets this on walkable polygons and adopt() makes the query filter demand it; the two
// must agree.
constexpr unsigned short kWalkFlag = 1;
// At most 4096 x 4096 cells: 820 units square at the default agent radius.
constexpr double kMaxCells = 4096.0 * 4096.0;

// The build's parameters for `s` (the bounds and grid size come from the triangles).
rcConfig baseConfig(const NavBuildSettings& s) {
    // build(), load() and buildParameters() all start here, so a loaded mesh gets the same cell
    // height as a built one with equal settings.
    rcConfig cfg{};
    // Cells of half the agent radius: fine enough for doorways, coarse enough to build a large floor fast.
    cfg.cs = std::max(0.1f, s.agentRadius / 2.f);
    // Half the cell size, with a floor of its own. An agent radius of 0.5 gives cells 0.25 wide
    // and 0.125 high.
    cfg.ch = std::max(0.05f, cfg.cs / 2.f);
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so rounding never lets an agent go where
    // it does not fit. With cells of 0.25 by 0.125, a height of 1.8 becomes 15 cells, a climb of
    // 0.4 becomes 3 and a radius of 0.5 becomes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are in cells: at 0.25 a cell, islands under 64 cells, or 4 square units, are dropped.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    return cfg;
}

}  // namespace

// Lists the numbers that, besides the triangles, shape a mesh. The agent's raw sizes are added
// because build() also stores them unrounded: heights 1.8 and 1.85 can give the same cell count
// but not the same mesh data.
std::vector<float> buildParameters(const NavBuildSettings& s) {
    const rcConfig c = baseConfig(s);
    return {c.cs,
            c.ch,
            c.walkableSlopeAngle,
            float(c.walkableHeight),
            float(c.walkableClimb),
            float(c.walkableRadius),
            float(c.maxEdgeLen),
            c.maxSimplificationError,
            float(c.minRegionArea),
            float(c.mergeRegionArea),
            float(c.maxVertsPerPoly),
            c.detailSampleDist,
            c.detailSampleMaxError,
            s.agentHeight,
            s.agentRadius,
            s.agentClimb};
}

World::~World() {
    clear();
}

int World::polygonCount() const {
    // Tile 0 is the whole mesh, as the build makes a single one.
    if (!mesh_) return 0;
    const dtNavMesh* m = mesh_.get();
    const dtMeshTile* t = m->getTile(0);
    return t && t->header ? t->header->polyCount : 0;
}

void World::clear() {
    // Agents stay registered but lose their crowd index, which means nothing once the crowd is
    // gone; adopt() places them again. Crowd and query point into the mesh, so they are released
    // before it.
    for (auto& a : agents_) a->idx = -1;
    crowd_.reset();
    query_.reset();
    mesh_.reset();
    data_.clear();
}

// Replaces the current mesh. It clears first, and adopt() clears again if it fails, so a false
// return leaves no mesh behind.
bool World::build(const std::vector<float>& verts, const std::vector<int>& tris, const NavBuildSettings& s) {
    clear();
    settings_ = s;
    const int nv = static_cast<int>(verts.size() / 3);
    const int nt = static_cast<int>(tris.size() / 3);
    if (nv == 0 || nt == 0) return false;

    rcConfig cfg = baseConfig(s);
    cellHeight_ = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(cfg.bmin[i]) || !std::isfinite(cfg.bmax[i])) return false;
    // The grid's cells each hold a span list: a floor kilometres wide would take gigabytes.
    const double cells = std::ceil((double(cfg.bmax[0]) - cfg.bmin[0]) / cfg.cs) *
                         std::ceil((double(cfg.bmax[2]) - cfg.bmin[2]) / cfg.cs);
    // Counted in double before the integer grid size is computed: 100000 by 100000 cells would
    // overflow an int. Exactly 4096 by 4096 still passes.
    if (cells > kMaxCells) {
        log::warn("Navigation: the colliders span " + std::to_string(static_cast<long long>(cells)) +
                  " cells, more than " + std::to_string(static_cast<long long>(kMaxCells)) +
                  "; no mesh is built");
        return false;
    }
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    RecastData d;
    // Zero is Recast's unwalkable area; the next step marks the triangles that are flat enough.
    std::vector<unsigned char> areas(nt, 0);
    d.solid = rcAllocHeightfield();
    if (!d.solid ||
        !rcCreateHeightfield(&ctx, *d.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return false;
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *d.solid,
                              cfg.walkableClimb))
        return false;
    // This filter can make low steps walkable again, so it has to run before the ledge filter,
    // whose result it would otherwise override.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *d.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *d.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *d.solid);
    d.chf = rcAllocCompactHeightfield();
    if (!d.chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *d.solid, *d.chf))
        return false;
    // Shrinks the floor by the agent's radius, so that its centre can follow the mesh edge without
    // its body entering a wall. It must precede the regions, which are cut from what remains.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *d.chf)) return false;
    // The region step grows its regions from these distances.
    if (!rcBuildDistanceField(&ctx, *d.chf)) return false;
    if (!rcBuildRegions(&ctx, *d.chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
    d.cset = rcAllocContourSet();
    if (!d.cset || !rcBuildContours(&ctx, *d.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *d.cset))
        return false;
    d.pmesh = rcAllocPolyMesh();
    if (!d.pmesh || !rcBuildPolyMesh(&ctx, *d.cset, cfg.maxVertsPerPoly, *d.pmesh)) return false;
    d.dmesh = rcAllocPolyMeshDetail();
    if (!d.dmesh || !rcBuildPolyMeshDetail(&ctx, *d.pmesh, *d.chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *d.dmesh))
        return false;
    // Triangles can all be too steep or too cramped, which leaves nothing to walk on; that counts
    // as failure.
    if (d.pmesh->npolys == 0) return false;
    // A polygon without the flag is ignored by the queries in adopt().
    for (int i = 0; i < d.pmesh->npolys; ++i)
        d.pmesh->flags[i] = d.pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    // The pointers borrow d's arrays, which live until this method returns; Detour packs them into
    // a block of its own.
    dtNavMeshCreateParams p{};
    p.verts = d.pmesh->verts;
    p.vertCount = d.pmesh->nverts;
    p.polys = d.pmesh->polys;
    p.polyAreas = d.pmesh->areas;
    p.polyFlags = d.pmesh->flags;
    p.polyCount = d.pmesh->npolys;
    p.nvp = d.pmesh->nvp;
    p.detailMeshes = d.dmesh->meshes;
    p.detailVerts = d.dmesh->verts;
    p.detailVertsCount = d.dmesh->nverts;
    p.detailTris = d.dmesh->tris;
    p.detailTriCount = d.dmesh->ntris;
    // These three are in world units, unlike the cell counts in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    rcVcopy(p.bmin, d.pmesh->bmin);
    rcVcopy(p.bmax, d.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return false;
    // Copied before adopt() hands the block to the mesh. load() can restore a mesh from the same
    // bytes.
    data_.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return adopt(data, size);
}

// Restores a mesh from saved tile bytes without running Recast; s must be the settings it was
// built with, as they are not read from the tile.
bool World::load(const std::string& tile, const NavBuildSettings& s) {
    clear();
    settings_ = s;
    cellHeight_ = baseConfig(s).ch;
    if (tile.empty()) return false;
    // Detour will free this block itself, so it has to come from Detour's allocator.
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (!data) return false;
    std::copy(tile.begin(), tile.end(), data);
    data_ = tile;
    return adopt(data, static_cast<int>(tile.size()));
}

// Takes over data: the mesh frees it from now on, or it is freed here if the mesh cannot be set
// up.
bool World::adopt(unsigned char* data, int size) {
    mesh_.reset(dtAllocNavMesh());
    if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data);
        clear();
        return false;
    }
    query_.reset(dtAllocNavMeshQuery());
    if (dtStatusFailed(query_->init(mesh_.get(), 4096))) {
        clear();
        return false;
    }
    filter_.setIncludeFlags(kWalkFlag);
    filter_.setExcludeFlags(0);
    // Agents that registered before there was a mesh, or lost their place in clear(), are placed
    // now.
    for (auto& a : agents_) place(*a);
    return true;
}

dtCrowd* World::crowd() {
    // Gives the existing crowd, or null while there is no mesh.
    if (crowd_ || !mesh_) return crowd_.get();
    // Made for the first agent placed: a scene without agents never fills the crowd's buffers.
    crowd_.reset(dtAllocCrowd());
    // Room for 256 agents. The second value is the largest agent radius allowed for: at least 2,
    // so 0.5 gives 2 and 1.5 gives 3.
    if (!crowd_ || !crowd_->init(256, std::max(2.f, settings_.agentRadius * 2), mesh_.get())) {
        crowd_.reset();
        return nullptr;
    }
    // Cheap avoidance: the game's agents are few and far apart; keep the per-frame cost low.
    dtObstacleAvoidanceParams oa = *crowd_->getObstacleAvoidanceParams(0);
    // Only the sampling density changes; the other values stay as Detour set them in slot 0.
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 1;
    crowd_->setObstacleAvoidanceParams(0, &oa);
    return crowd_.get();
}

}  // namespace engine::nav::detail
