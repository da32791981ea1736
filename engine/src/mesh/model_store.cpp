/*
 * Loads models on request and keeps them by path, so that a file is read and parsed once however
 * many callers share it. Failures are kept as well, and repeat their message without touching the
 * file again. Both stay until sceneLoaded() drops the failures and the models that nobody else
 * holds.
 */
#include <algorithm>
#include <memory>

#include "engine/assets/assets.h"
#include "engine/mesh/model.h"

namespace engine::mesh {

bool readShippedFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
    std::string why;
    auto bytes = assets::read(path, &why);
    if (!bytes) {
        if (error) *error = "cannot read '" + path + "': " + why;
        return false;
    }
    out.assign(bytes->begin(), bytes->end());
    return true;
}

namespace {
// Shipped files are named inside the scenes folder: never an absolute path, never a climb out of it.
bool insideFolder(const std::string& p) {
    // The colon test also refuses drive letters such as "C:".
    if (p.empty() || p.front() == '/' || p.front() == '\\' || p.find(':') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= p.size()) {
        // With no separator left, find_first_of gives npos, and min turns that into the end of the
        // string.
        const std::size_t end = std::min(p.find_first_of("/\\", start), p.size());
        // Just a whole segment counts: "a/../b" is refused, "a..b" is not.
        if (p.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

std::shared_ptr<const Model> ModelStore::get(const std::string& path, std::string* error) {
    auto it = entries_.find(path);
    if (it == entries_.end()) {
        Entry e;
        std::vector<std::uint8_t> bytes;
        std::string why;
        if (!insideFolder(path)) {
            e.error = "model '" + path +
                      "': a model is named by a path inside the scenes folder, like \"models/NAME.glb\"";
        } else if (!readShippedFile(root_ + "/" + path, bytes, &why)) {
            e.error = "model '" + path + "': " + why;
        } else if (!(e.model = parseModel(bytes.data(), bytes.size(), &why))) {
            e.error = "model '" + path + "' is not a usable glTF 2.0 file: " + why;
        }
        it = entries_.emplace(path, std::move(e)).first;
    }
    if (!it->second.model && error) *error = it->second.error;
    return it->second.model;
}

void ModelStore::sceneLoaded(Scene&) {
    // A use count of 1 means the store's own pointer is the last one. Dropping failed entries lets
    // the next get() try the file again.
    std::erase_if(entries_,
                  [](const auto& kv) { return !kv.second.model || kv.second.model.use_count() == 1; });
}

std::vector<std::string> checkModels(const std::string& scenesDir) {
    std::vector<std::string> problems;
    const std::string dir = scenesDir + "/models";
    ModelStore store(scenesDir);
    for (const std::string& n : assets::list(dir)) {  // sorted by the asset layer
        const auto dot = n.rfind('.');
        const std::string ext = dot == std::string::npos ? "" : n.substr(dot);
        if (ext != ".glb" && ext != ".gltf") continue;
        std::string err;
        if (!store.get("models/" + n, &err)) problems.push_back(dir + "/" + n + ": " + err);
    }
    return problems;
}

std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s) {
    auto store = std::make_unique<ModelStore>(s.scenesDir);
    // The service is a bare pointer to the object the returned pointer owns.
    e.setService<ModelStore>(store.get());
    return store;
}

}  // namespace engine::mesh
