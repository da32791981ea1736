#pragma once
// A built nav mesh kept on disk so that a scene's next load skips the Recast build. The file holds the
// Detour tile data as built, under a key made from the triangles and the build settings: the same scene
// gives the same key, and a file whose key, size or checksum does not match is never used.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/nav/nav_mesh.h"

namespace engine::nav::detail {

/// The numbers the Recast build derives from `s` (cell sizes, agent sizes in cells, region and detail
/// limits): build.cpp's parameters, so that a change of them changes every key.
std::vector<float> buildParameters(const NavBuildSettings& s);

/// The key of the mesh built from `verts`/`tris` (three floats, three indices each) with `s`; it also
/// covers the file format and the build's own parameters (their version).
std::uint64_t meshKey(const std::vector<float>& verts, const std::vector<int>& tris,
                      const NavBuildSettings& s);

/// A cache file: the header (magic, version, key, size, checksum) and then `data`.
std::string encodeCachedMesh(std::uint64_t key, std::string_view data);

/// What a cache file held for a key.
struct CachedMesh {
    enum class Status { Hit, Stale, Corrupt };
    Status status = Status::Corrupt;
    /// The tile data (Hit only).
    std::string data;
    /// Why it was not used (Stale and Corrupt).
    std::string why;
};
/// Checks `file` against `key`: Stale when it was made for other triangles or settings (or by another
/// version of the build), Corrupt when it is cut short or its data does not match its checksum or does not
/// read as one Detour tile.
CachedMesh decodeCachedMesh(std::string_view file, std::uint64_t key);

/// The cache file of `scene` in `dir` ("DIR/navmesh/NAME.navmesh"; characters a file name cannot hold
/// become '_').
std::string cachedMeshPath(const std::string& dir, const std::string& scene);

/// Writes `file` to `path` whole or not at all (a temporary file renamed over it), making its folder.
/// False, with `error` set, when it cannot.
bool writeCachedMesh(const std::string& path, const std::string& file, std::string* error);

}  // namespace engine::nav::detail
