/*
 * Turns built tile data into the bytes of a cache file and back, and names and writes that file.
 * meshKey() hashes a build's input, encodeCachedMesh() joins header and data, and
 * writeCachedMesh() stores the result. On a later load decodeCachedMesh() checks the bytes against
 * a freshly computed key before handing the tile data out. Header numbers are raw bytes in the
 * machine's own order, so encoder and decoder must agree on each offset.
 */
#include "nav_cache.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace engine::nav::detail {
namespace {

constexpr char kMagic[8] = {'W', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
// Raise when the file layout changes.
constexpr std::uint32_t kFormat = 1;
static_assert(sizeof(int) == sizeof(std::int32_t), "triangle indices are hashed as 32-bit integers");
// 36 bytes, packed without padding: magic at 0, format at 8, key at 12, size at 20, checksum at
// 28, data from 36.
constexpr std::size_t kHeader = sizeof(kMagic) + 4 + 8 + 8 + 8;

// FNV-1a, 64 bits.
struct Hash {
    // Carries over between calls, so hashing two pieces in turn equals hashing them joined;
    // meshKey() therefore hashes a count before each array.
    std::uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the bytes of `v` as they lie in memory, so T must have no padding.
    template <class T>
    void value(const T& v) {
        bytes(&v, sizeof v);
    }
};

std::uint64_t checksum(std::string_view data) {
    Hash h;
    h.bytes(data.data(), data.size());
    return h.h;
}

template <class T>
void put(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
// Copies instead of casting, since a field such as the key at offset 12 need not be aligned for
// its type. The caller must have checked that the bytes are there.
template <class T>
T get(std::string_view in, std::size_t at) {
    T v;
    std::memcpy(&v, in.data() + at, sizeof v);
    return v;
}

// The size a single Detour tile with this header takes, as dtNavMesh::addTile reads it; 0 when a count
// is negative or the sizes overflow.
std::size_t tileSize(const dtMeshHeader& h) {
    const long long counts[] = {h.vertCount,       h.polyCount,      h.maxLinkCount, h.detailMeshCount,
                                h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    // The cap of 2^24 entries keeps the products and their sum below far inside 64 bits.
    for (long long c : counts)
        if (c < 0 || c > (1 << 24)) return 0;
    // Rounds up to a multiple of 4, as Detour pads each section: 5 becomes 8, and 8 stays 8.
    auto align4 = [](long long x) { return (x + 3) & ~3ll; };
    return static_cast<std::size_t>(
        align4(sizeof(dtMeshHeader)) + align4(sizeof(float) * 3 * h.vertCount) +
        align4(sizeof(dtPoly) * h.polyCount) + align4(sizeof(dtLink) * h.maxLinkCount) +
        align4(sizeof(dtPolyDetail) * h.detailMeshCount) + align4(sizeof(float) * 3 * h.detailVertCount) +
        align4(4ll * h.detailTriCount) + align4(sizeof(dtBVNode) * h.bvNodeCount) +
        align4(sizeof(dtOffMeshConnection) * h.offMeshConCount));
}

}  // namespace

// Order counts: the same triangles gathered in another order give another key, which costs a
// rebuild but no wrong mesh.
std::uint64_t meshKey(const std::vector<float>& verts, const std::vector<int>& tris,
                      const NavBuildSettings& s) {
    Hash h;
    h.value(kFormat);
    h.value(DT_NAVMESH_VERSION);
    const std::vector<float> params = buildParameters(s);
    // Sizes as 64 bits, so that a 32-bit build keys a mesh as a 64-bit one does.
    h.value(static_cast<std::uint64_t>(params.size()));
    h.bytes(params.data(), params.size() * sizeof(float));
    h.value(static_cast<std::uint64_t>(verts.size()));
    h.bytes(verts.data(), verts.size() * sizeof(float));
    h.value(static_cast<std::uint64_t>(tris.size()));
    h.bytes(tris.data(), tris.size() * sizeof(std::int32_t));
    return h.h;
}

std::string encodeCachedMesh(std::uint64_t key, std::string_view data) {
    std::string out(kMagic, sizeof kMagic);
    put(out, kFormat);
    put(out, key);
    put(out, static_cast<std::uint64_t>(data.size()));
    put(out, checksum(data));
    out.append(data);
    return out;
}

// The result starts as Corrupt, so the early returns that set only `why` report damage.
CachedMesh decodeCachedMesh(std::string_view file, std::uint64_t key) {
    CachedMesh r;
    // The length test comes first because memcmp and the get() calls below read the whole header
    // unchecked.
    if (file.size() < kHeader || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        r.why = "not a nav-mesh cache file";
        return r;
    }
    std::size_t at = sizeof kMagic;
    const auto format = get<std::uint32_t>(file, at);
    const auto fileKey = get<std::uint64_t>(file, at + 4);
    const auto size = get<std::uint64_t>(file, at + 12);
    const auto sum = get<std::uint64_t>(file, at + 20);
    // Tested before size and checksum, so an outdated file counts as Stale even if its data is
    // damaged too.
    if (format != kFormat || fileKey != key) {
        r.status = CachedMesh::Status::Stale;
        r.why = format != kFormat ? "written by another version" : "made for other colliders or settings";
        return r;
    }
    const std::string_view data = file.substr(kHeader);
    // 1 GiB at most, which also fits the int size that World::adopt() takes.
    if (data.size() > (std::size_t(1) << 30)) {
        r.why = "larger than a mesh can be";
        return r;
    }
    if (size != data.size()) {
        r.why = "holds " + std::to_string(data.size()) + " bytes of mesh data, its header says " +
                std::to_string(size);
        return r;
    }
    if (checksum(data) != sum) {
        r.why = "its mesh data does not match its checksum";
        return r;
    }
    dtMeshHeader h;
    if (data.size() < sizeof h) {
        r.why = "too short for a mesh";
        return r;
    }
    std::memcpy(&h, data.data(), sizeof h);
    // A rejected header makes tileSize() 0, which cannot equal the data size here, as that is at
    // least one header.
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION || tileSize(h) != data.size()) {
        r.why = "its mesh data is no Detour tile of this version";
        return r;
    }
    r.status = CachedMesh::Status::Hit;
    r.data.assign(data);
    return r;
}

// Names that differ only in replaced characters share a file: "a b" and "a/b" both give
// "a_b.navmesh". The key in the file tells their meshes apart.
std::string cachedMeshPath(const std::string& dir, const std::string& scene) {
    std::string name = scene.empty() ? "_" : scene;
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) c = '_';
    return dir + "/navmesh/" + name + ".navmesh";
}

bool writeCachedMesh(const std::string& path, const std::string& file, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A failure here is not looked at: opening the file below then fails and reports it.
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Two processes may keep the same scene at once: each writes its own file and the last rename wins.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
        // Closed before the test, so that an error in flushing the last bytes is seen as well.
        out.close();
        if (!out) {
            fs::remove(tmp, ec);
            if (error) *error = "cannot write '" + tmp + "'";
            return false;
        }
    }
    // The temporary file lies in the same folder, so the rename stays within one file system and a
    // reader meets the old file or the new one.
    fs::rename(tmp, path, ec);
    if (ec) {
        fs::remove(tmp, ec);
        if (error) *error = "cannot rename '" + tmp + "' to '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace engine::nav::detail
