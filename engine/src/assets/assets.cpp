/*
 * Reads and lists files in the same way whether they lie on disk or inside a mounted pack. The
 * lookups first ask packPath, which turns a path under a pack into its PhysFS path; only a path
 * outside the packs goes to the file system. mountPack starts PhysFS, opens the archive through
 * SDL and records its mount point in the shared Mounts, whose mutex guards the table. writableDir
 * stands apart from this and yields a folder for the program's own data.
 */
#include "engine/assets/assets.h"

#include <physfs.h>
#include "sdl_api.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#if defined(__linux__) && !defined(__ANDROID__)
#include <sys/stat.h>
#endif

namespace engine::assets {
namespace fs = std::filesystem;

namespace {

// PhysFS reads the archive through SDL's RWops: on Android SDL_RWFromFile reaches the app package's
// assets, which have no path of the file system.
struct RwStream {
    // Kept so that ioDuplicate can open the same archive again.
    std::string path;
    SDL_RWops* rw;
};

PHYSFS_Io* makeIo(const std::string& path);

PHYSFS_sint64 ioRead(PHYSFS_Io* io, void* buf, PHYSFS_uint64 len) {
    auto* s = static_cast<RwStream*>(io->opaque);
    // The element size is 1, so the count SDL returns is a number of bytes, as PhysFS expects.
    return static_cast<PHYSFS_sint64>(sdl().RWread(s->rw, buf, 1, static_cast<size_t>(len)));
}
int ioSeek(PHYSFS_Io* io, PHYSFS_uint64 offset) {
    auto* s = static_cast<RwStream*>(io->opaque);
    return sdl().RWseek(s->rw, static_cast<Sint64>(offset), RW_SEEK_SET) >= 0;
}
PHYSFS_sint64 ioTell(PHYSFS_Io* io) {
    return sdl().RWtell(static_cast<RwStream*>(io->opaque)->rw);
}
PHYSFS_sint64 ioLength(PHYSFS_Io* io) {
    return sdl().RWsize(static_cast<RwStream*>(io->opaque)->rw);
}
// Opens the path a second time instead of sharing the SDL stream, so each copy has its own read
// position. The copy starts where the original stands.
PHYSFS_Io* ioDuplicate(PHYSFS_Io* io) {
    auto* s = static_cast<RwStream*>(io->opaque);
    PHYSFS_Io* copy = makeIo(s->path);
    if (copy && !ioSeek(copy, static_cast<PHYSFS_uint64>(ioTell(io)))) {
        copy->destroy(copy);
        return nullptr;
    }
    return copy;
}
void ioDestroy(PHYSFS_Io* io) {
    auto* s = static_cast<RwStream*>(io->opaque);
    sdl().RWclose(s->rw);
    delete s;
    delete io;
}

PHYSFS_Io* makeIo(const std::string& path) {
    SDL_RWops* rw = sdl().RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    // The braces zero the struct, so write and flush stay null: the archive is only read.
    auto* io = new PHYSFS_Io{};
    io->version = 0;
    io->opaque = new RwStream{path, rw};
    io->read = ioRead;
    io->seek = ioSeek;
    io->tell = ioTell;
    io->length = ioLength;
    io->duplicate = ioDuplicate;
    io->destroy = ioDestroy;
    return io;
}

std::string normal(const std::string& p) {
    // Works on the text alone: "a/./b/" becomes "a/b", but links are not followed and a relative
    // path is not made absolute. A pack must therefore be addressed in the same form it was
    // mounted with.
    std::string s = fs::path(p).lexically_normal().generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string physfsError() {
    // Fetching the code also clears it in PhysFS, so call this once per failure.
    return PHYSFS_getErrorByCode(PHYSFS_getLastErrorCode());
}

// The mounted packs: the pack's normalised path -> its mount point in PhysFS.
struct Mounts {
    std::mutex m;
    std::map<std::string, std::string> packs;
    // Only grows, so a mount point is not used again after an unmount.
    int next = 0;
    bool init = false;
};
Mounts& mounts() {
    static Mounts m;
    return m;
}

// The PhysFS path of `path` when it lies in a mounted pack ("" for the pack's root is "/wfpakN").
std::optional<std::string> packPath(const std::string& path) {
    Mounts& m = mounts();
    std::lock_guard lock(m.m);
    if (m.packs.empty()) return std::nullopt;
    const std::string p = normal(path);
    for (auto& [file, point] : m.packs) {
        if (p == file) return point;
        // The test for '/' keeps "data.pak2/x" from matching the pack "data.pak". With data.pak
        // mounted at /wfpak0, "data.pak/ui/a.png" becomes "/wfpak0/ui/a.png".
        if (p.size() > file.size() && p.compare(0, file.size(), file) == 0 && p[file.size()] == '/')
            return point + p.substr(file.size());
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> read(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::string> {
        if (error) *error = "cannot open '" + path + "'" + (why.empty() ? "" : ": " + why);
        return std::nullopt;
    };
    if (auto inside = packPath(path)) {
        PHYSFS_File* f = PHYSFS_openRead(inside->c_str());
        if (!f) return fail(physfsError());
        const PHYSFS_sint64 len = PHYSFS_fileLength(f);
        // A negative length means PhysFS cannot tell the size. The buffer is then empty, and the
        // error is returned after the file has been closed.
        std::string out(static_cast<std::size_t>(std::max<PHYSFS_sint64>(len, 0)), '\0');
        const PHYSFS_sint64 got =
            len > 0 ? PHYSFS_readBytes(f, out.data(), static_cast<PHYSFS_uint64>(len)) : 0;
        PHYSFS_close(f);
        if (len < 0 || got != len) return fail("cannot read the packed file");
        return out;
    }
    std::error_code ec;
    // Asked first because on some platforms a stream opens a folder without an error.
    if (fs::is_directory(path, ec)) return fail("it is a folder");
    std::ifstream f(path, std::ios::binary);
    if (!f) return fail("");
    std::ostringstream ss;
    ss << f.rdbuf();
    // Tests f, not ss: an empty file sets the fail bit of ss because no character was inserted,
    // yet it counts as read and gives an empty string.
    if (f.bad()) return fail("cannot read the file");
    return std::move(ss).str();
}

bool isFile(const std::string& path) {
    if (auto inside = packPath(path)) {
        PHYSFS_Stat st;
        return PHYSFS_stat(inside->c_str(), &st) != 0 && st.filetype == PHYSFS_FILETYPE_REGULAR;
    }
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isFolder(const std::string& path) {
    if (auto inside = packPath(path)) {
        PHYSFS_Stat st;
        return PHYSFS_stat(inside->c_str(), &st) != 0 && st.filetype == PHYSFS_FILETYPE_DIRECTORY;
    }
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::vector<std::string> list(const std::string& dir) {
    std::vector<std::string> out;
    if (auto inside = packPath(dir)) {
        if (char** names = PHYSFS_enumerateFiles(inside->c_str())) {
            for (char** n = names; *n; ++n) out.emplace_back(*n);
            PHYSFS_freeList(names);
        }
    } else {
        std::error_code ec;
        // Gives bare names, subfolders included. A folder that cannot be opened sets ec and leaves
        // the list empty.
        for (auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool mountPack(const std::string& file, std::string* error) {
    Mounts& m = mounts();
    std::lock_guard lock(m.m);
    const std::string key = normal(file);
    // Mounting a pack again succeeds without a second mount. Mounts are not counted, so a single
    // unmountPack drops the entry.
    if (m.packs.count(key)) return true;
    if (!m.init) {
        if (!PHYSFS_isInit() && !PHYSFS_init(nullptr)) {
            if (error) *error = "cannot start PhysFS: " + physfsError();
            return false;
        }
        m.init = true;
    }
    std::string why;
    // makeIo calls through the SDL function table, so SDL has to be loaded before it.
    if (!loadSdl(&why)) {
        if (error) *error = "cannot open the pack '" + file + "': " + why;
        return false;
    }
    PHYSFS_Io* io = makeIo(file);
    if (!io) {
        if (error) *error = "cannot open the pack '" + file + "': " + sdl().GetError();
        return false;
    }
    const std::string point = "/wfpak" + std::to_string(m.next++);
    // Once mounted, io belongs to PhysFS, which calls its destroy on unmount; after a failure it
    // is destroyed here. key doubles as the archive's name, which unmountPack passes to
    // PHYSFS_unmount.
    if (!PHYSFS_mountIo(io, key.c_str(), point.c_str(), 1)) {
        if (error) *error = "'" + file + "' is not a pack: " + physfsError();
        io->destroy(io);
        return false;
    }
    m.packs[key] = point;
    return true;
}

bool unmountPack(const std::string& file) {
    Mounts& m = mounts();
    std::lock_guard lock(m.m);
    auto it = m.packs.find(normal(file));
    if (it == m.packs.end()) return false;
    PHYSFS_unmount(it->first.c_str());
    m.packs.erase(it);
    return true;
}

bool inPack(const std::string& path) {
    return packPath(path).has_value();
}

std::string writableDir() {
#if defined(__linux__) && !defined(__ANDROID__)
    // SDL's preference path on Linux, made here so that a headless run needs no SDL for it: the data
    // folder of the XDG base directories, each missing folder made private to the user.
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.local/share";
    } else {
        return "";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string dir = base + "/wardfive";
    // Searching from 1 skips the root slash. For a base of /home/u/.local/share it tries /home,
    // /home/u, /home/u/.local and so on, because mkdir makes one level at a time; EEXIST just
    // means that level is already there.
    for (std::size_t at = dir.find('/', 1);; at = dir.find('/', at + 1)) {
        const std::string part = dir.substr(0, at);  // the whole path once no '/' is left
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return "";
        if (at == std::string::npos) break;
    }
    return dir;
#else
    std::string why;
    if (!loadSdl(&why)) return "";
    char* p = sdl().GetPrefPath("", "wardfive");
    if (!p) return "";
    // SDL allocated p, so the text is copied before SDL's own free releases it.
    std::string s = p;
    sdl().free(p);
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
#endif
}

}  // namespace engine::assets
