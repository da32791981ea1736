/*
 * Finds, reads and checks the JSON files of a library for the clip and controller loaders.
 * libraryFiles lists the files, readLibrary parses one and hands back the object that holds its
 * entries, and claimName keeps a name with the first file that defined it. Failures are passed to
 * Report, which logs them and, if the caller gave a list, appends them there.
 */
#include "library_files.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "engine/assets/assets.h"
#include "engine/core/log.h"
#include "engine/scene_io/scene_loader.h"

namespace engine::anim_detail {
namespace fs = std::filesystem;

void Report::operator()(const std::string& path, const std::string& msg) const {
    const std::string line = file + (path.empty() ? "" : ": " + path) + ": " + msg;
    log::error("Library error: " + line);
    if (errors) errors->push_back(line);
}

bool claimName(std::unordered_map<std::string, std::string>& firstFile, const std::string& name,
               const std::string& path, const char* what, const Report& r) {
    // try_emplace leaves an existing owner in place, so when fresh is false first->second is the
    // file that claimed the name earlier.
    auto [first, fresh] = firstFile.try_emplace(name, r.file);
    if (fresh || first->second == r.file) return true;
    r(path, std::string(what) + " '" + name + "' is already defined in " + first->second);
    return false;
}

std::vector<std::string> libraryFiles(const std::string& dir, const std::string& name) {
    std::vector<std::string> out;
    const fs::path one = fs::path(dir) / (name + ".json");
    if (assets::isFile(one.string())) out.push_back(one.string());
    std::vector<std::string> more;
    for (const auto& file : assets::list((fs::path(dir) / name).string()))
        if (fs::path(file).extension() == ".json") more.push_back((fs::path(dir) / name / file).string());
    // A fixed order matters because the first file to claim a name keeps it.
    std::sort(more.begin(), more.end());
    out.insert(out.end(), more.begin(), more.end());
    return out;
}

bool readLibrary(const std::string& path, const char* key, Value& root, const Value*& entries,
                 const Report& r) {
    std::string err;
    auto v = readJsonFile(path, &err);
    if (!v) {
        // Report puts the file name in front itself, so the same prefix is cut from the reader's
        // message to keep it from appearing twice.
        if (err.rfind(path + ": ", 0) == 0) err.erase(0, path.size() + 2);
        r("", err);
        return false;
    }
    // entries points into root, so root is filled first and must stay alive and unchanged while
    // the caller uses entries.
    root = std::move(*v);
    entries = root.kind == Value::Kind::Object ? root.member(key) : nullptr;
    if (!entries || entries->kind != Value::Kind::Object) {
        r("", std::string("expected an object with \"") + key + "\": {NAME: {...}}");
        return false;
    }
    return true;
}

// out is written only on success, so a default the caller put there survives a refused value.
bool number(const Value& v, float& out) {
    // Finite and within float range: 1e39 would become infinity.
    if (v.kind != Value::Kind::Number || !std::isfinite(v.n) ||
        std::abs(v.n) > double(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(v.n);
    return true;
}

}  // namespace engine::anim_detail
