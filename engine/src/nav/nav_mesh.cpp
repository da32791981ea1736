/*
 * Gathers a scene's static colliders as world-space triangles and gets a navigation mesh for them.
 * NavMesh::build() hashes the triangles with the agent settings, tries a baked file and then a
 * cached one under that key, and runs the Recast build when neither fits, keeping the result if a
 * cache folder is set. Queries, agents and the frame update are passed on to the World in `w_`,
 * which holds the mesh.
 */
#include "engine/nav/nav_mesh.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "nav_cache.h"
#include "world.h"

namespace engine {
namespace {

// World-space triangles of the colliders a mesh is built from.
struct Soup {
    // Three floats a vertex; `tris` holds vertex numbers, not float offsets, three a triangle.
    std::vector<float> verts;
    std::vector<int> tris;
    int add(const Vec3& v) {
        verts.insert(verts.end(), {v.x, v.y, v.z});
        return static_cast<int>(verts.size() / 3 - 1);
    }
    Vec3 at(int i) const { return Vec3(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]); }
    // A triangle wound so its normal (by (b-a)x(c-a)) points along `out`.
    void tri(int a, int b, int c, const Vec3& out) {
        // Swapping two corners turns the normal round. The winding matters because Recast judges
        // by the normal whether a face is walkable ground.
        if (glm::dot(glm::cross(at(b) - at(a), at(c) - at(a)), out) < 0) std::swap(b, c);
        tris.insert(tris.end(), {a, b, c});
    }
    // A box of local half extents `h` around local centre `c`, through `m`.
    void box(const Mat4& m, const Vec3& c, const Vec3& h) {
        int v[8];
        for (int i = 0; i < 8; ++i) {
            // The bits of `i` choose the sides: 5 is binary 101, so corner 5 lies at +x, -y, +z.
            const Vec3 corner = c + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
            v[i] = add(Vec3(m * Vec4(corner, 1.f)));
        }
        const Vec3 centre = Vec3(m * Vec4(c, 1.f));
        // Faces as corner-index quads; each is split in two and wound outward from the centre.
        const int faces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                 {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
        // Outward is worked out after the transform, so a mirroring scale, which would reverse a
        // fixed winding, still gives faces that look out. A box adds 8 vertices and 12 triangles.
        for (auto& f : faces) {
            const Vec3 mid = (at(v[f[0]]) + at(v[f[1]]) + at(v[f[2]]) + at(v[f[3]])) * 0.25f;
            const Vec3 out = mid - centre;
            tri(v[f[0]], v[f[1]], v[f[2]], out);
            tri(v[f[0]], v[f[2]], v[f[3]], out);
        }
    }
};

}  // namespace

NavMesh::NavMesh(Engine& engine) : w_(std::make_unique<nav::detail::World>(engine)) {}
// Defined here because destroying `w_` needs the full World type from world.h.
NavMesh::~NavMesh() = default;

bool NavMesh::build(Scene& scene) {
    fromCache_ = false;
    Soup soup;
    for (Collider* c : scene.findComponents<Collider>()) {
        // Leaves out what blocks nobody (disabled colliders, triggers) and what moves by itself
        // (bodies, characters, agents); an agent's own collider would otherwise be built into the
        // ground it walks on.
        if (!c->enabled() || c->isTrigger() || c->attachedRigidbody() ||
            dynamic_cast<CharacterController*>(c) || c->gameObject().getComponent<NavMeshAgent>())
            continue;
        if (!c->transform().isFinite()) {
            c->transform().reportNotFinite("Navigation");
            continue;
        }
        // Remembered so that this collider's part can be cut off again if a vertex turns out not
        // finite.
        const std::size_t vertsBefore = soup.verts.size(), trisBefore = soup.tris.size();
        const Mat4 m = c->transform().localToWorld();
        switch (c->shape()) {
            case Collider::Shape::Box:
                soup.box(m, c->center(), static_cast<BoxCollider*>(c)->size() * 0.5f);
                break;
            // A sphere goes in as the box around it, with sides of twice the radius, so the mesh
            // keeps clear of a little more than the sphere itself.
            case Collider::Shape::Sphere: {
                const float r = static_cast<SphereCollider*>(c)->radius();
                soup.box(m, c->center(), Vec3(r));
                break;
            }
            case Collider::Shape::Capsule: {
                auto* cap = static_cast<CapsuleCollider*>(c);
                Vec3 h(cap->radius());
                // The long axis gets half the full height, but no less than the radius: radius 0.5
                // and height 2 along y give half extents (0.5, 1, 0.5), while height 0.6 leaves
                // 0.5. The clamp keeps the axis index within the vector.
                h[std::clamp(cap->direction(), 0, 2)] = std::max(cap->radius(), cap->height() * 0.5f);
                soup.box(m, c->center(), h);
                break;
            }
            case Collider::Shape::Mesh: {
                auto* mc = static_cast<MeshCollider*>(c);
                // Mesh indices count from the mesh's own first vertex, so they are shifted: after
                // one box `base` is 8 and triangle 0, 1, 2 becomes 8, 9, 10.
                const int base = static_cast<int>(soup.verts.size() / 3);
                const int n = static_cast<int>(mc->vertices().size());
                for (const Vec3& v : mc->vertices()) soup.add(Vec3(m * Vec4(v, 1.f)));
                const auto& t = mc->triangles();
                // Leftover indices that make no full triangle are ignored, and a triangle that
                // names a missing vertex is dropped alone.
                for (std::size_t i = 0; i + 2 < t.size(); i += 3)
                    if (t[i] >= 0 && t[i] < n && t[i + 1] >= 0 && t[i + 1] < n && t[i + 2] >= 0 &&
                        t[i + 2] < n)
                        soup.tris.insert(soup.tris.end(), {base + t[i], base + t[i + 1], base + t[i + 2]});
                break;
            }
        }
        // A finite pose with a size that overflows (or a mesh's own bad vertex) is left out too.
        if (!std::all_of(soup.verts.begin() + vertsBefore, soup.verts.end(),
                         [](float x) { return std::isfinite(x); })) {
            c->transform().reportNotFinite("Navigation");
            // Both arrays go back together; triangles left behind would point at vertices that are
            // gone or belong to the next collider.
            soup.verts.resize(vertsBefore);
            soup.tris.resize(trisBefore);
        }
    }
    const SceneSettings& st = scene.settings();
    const NavBuildSettings s{st.navAgentRadius, st.navAgentHeight, st.navAgentClimb, st.navAgentSlope};
    // The old mesh is cleared too, so agents do not keep walking on ground that is no longer
    // there.
    if (soup.tris.empty()) {
        w_->clear();
        return false;
    }
    const bool kept = !bakedDir_.empty() || !cacheDir_.empty();
    // Hashing goes over the whole soup, so it is done only when there is a folder to look in.
    const std::uint64_t key = kept ? nav::detail::meshKey(soup.verts, soup.tris, s) : 0;
    // A baked mesh is for the scene as it first loads: one that no longer fits (the scene's state moved
    // its colliders) is passed over without a note.
    if (!bakedDir_.empty() && loadCached(keptMeshPath(bakedDir_, scene.name()), key, s, scene.name(), false))
        return fromCache_ = true;
    const std::string path = cacheDir_.empty() ? "" : keptMeshPath(cacheDir_, scene.name());
    if (!path.empty() && loadCached(path, key, s, scene.name(), true)) return fromCache_ = true;
    if (!w_->build(soup.verts, soup.tris, s)) {
        log::warn("Scene '" + scene.name() +
                  "': no walkable navigation mesh could be built from its colliders");
        return false;
    }
    // A failed write is only noted: the mesh is already in use, and the next load has to build it
    // again.
    std::string err;
    if (!path.empty() &&
        !nav::detail::writeCachedMesh(path, nav::detail::encodeCachedMesh(key, w_->meshData()), &err))
        log::info("Navigation: the mesh of scene '" + scene.name() + "' is not kept: " + err);
    return true;
}

// Any false sends build() on to its next source. `noteStale` silences outdated files only; a
// damaged one is logged either way.
bool NavMesh::loadCached(const std::string& path, std::uint64_t key, const NavBuildSettings& s,
                         const std::string& scene, bool noteStale) {
    // No file is the normal case on a first load, so it is not logged.
    if (!assets::isFile(path)) return false;
    std::string why;
    auto file = assets::read(path, &why);
    if (file) {
        auto cached = nav::detail::decodeCachedMesh(*file, key);
        if (cached.status == nav::detail::CachedMesh::Status::Hit) {
            // A file can pass the decoder's checks and still be refused by Detour, which then
            // counts as not used.
            if (w_->load(cached.data, s)) return true;
            why = "Detour does not take its mesh data";
        } else if (cached.status == nav::detail::CachedMesh::Status::Stale && !noteStale) {
            return false;
        } else {
            why = (cached.status == nav::detail::CachedMesh::Status::Stale ? "stale, " : "damaged, ") +
                  cached.why;
        }
    }
    log::info("Navigation: the cached mesh of scene '" + scene + "' (" + path + ") is not used (" + why +
              "); building it again");
    return false;
}

// Works on the given triangles alone, without baked or cached files. All vertices are kept, even
// unused ones, so the indices stay valid as they are.
bool NavMesh::build(const std::vector<Vec3>& vertices, const std::vector<int>& triangles,
                    const NavBuildSettings& s) {
    std::vector<float> v;
    v.reserve(vertices.size() * 3);
    for (const Vec3& p : vertices) v.insert(v.end(), {p.x, p.y, p.z});
    std::vector<int> t;
    const int n = static_cast<int>(vertices.size());
    for (std::size_t i = 0; i + 2 < triangles.size(); i += 3)
        if (triangles[i] >= 0 && triangles[i] < n && triangles[i + 1] >= 0 && triangles[i + 1] < n &&
            triangles[i + 2] >= 0 && triangles[i + 2] < n)
            t.insert(t.end(), {triangles[i], triangles[i + 1], triangles[i + 2]});
    return w_->build(v, t, s);
}

std::string NavMesh::keptMeshPath(const std::string& dir, const std::string& scene) {
    return nav::detail::cachedMeshPath(dir, scene);
}

void NavMesh::clear() {
    w_->clear();
}
bool NavMesh::hasMesh() const {
    return w_->hasMesh();
}
int NavMesh::polygonCount() const {
    return w_->polygonCount();
}

// Searches `r` to each side and twice that up and down: r = 2 gives half extents (2, 4, 2), the
// box World::path() tries first.
std::optional<Vec3> NavMesh::nearestPoint(const Vec3& p, float r) const {
    return w_->nearest(p, Vec3(r, 2 * r, r), nullptr);
}

std::vector<Vec3> NavMesh::findPath(const Vec3& from, const Vec3& to) const {
    return w_->path(from, to);
}
void NavMesh::update(float dt) {
    w_->update(dt);
}
// Counts registered agents, including those that found no place on the mesh.
int NavMesh::agentCount() const {
    return w_->agentCount();
}
// Repeating an agent's current destination does not raise this, as World::setDestination() returns
// before making a request.
long NavMesh::moveRequests() const {
    return w_->moveRequests();
}

}  // namespace engine
