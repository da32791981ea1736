#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/mesh/model.h"
#include "engine/runtime/runtime.h"

namespace engine::mesh {

bool readShippedFile(const std::string& path, std::vector<std::uint8_t>& out, std::string* error) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) {
        if (error) *error = "cannot read '" + path + "': " + std::strerror(errno);
        return false;
    }
    out.clear();
    std::uint8_t buf[1 << 16];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) out.insert(out.end(), buf, buf + n);
    if (std::ferror(f.get())) {
        if (error) *error = "cannot read '" + path + "'";
        return false;
    }
    return true;
}

namespace {
// Shipped files are named inside the scenes folder: never an absolute path, never a climb out of it.
bool insideFolder(const std::string& p) {
    if (p.empty() || p.front() == '/' || p.front() == '\\' || p.find(':') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= p.size()) {
        const std::size_t end = std::min(p.find_first_of("/\\", start), p.size());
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
    std::erase_if(entries_,
                  [](const auto& kv) { return !kv.second.model || kv.second.model.use_count() == 1; });
}

void install(Runtime& rt) {
    auto store = std::make_unique<ModelStore>(rt.files().dir());
    rt.engine().setService<ModelStore>(store.get());
    rt.adopt(std::move(store));
}

}  // namespace engine::mesh
