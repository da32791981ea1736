#include "engine/scene_io/text_table.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "json_value.h"

namespace engine {
namespace fs = std::filesystem;

namespace {
// Reads one text file ({"comment": ..., "texts": {KEY: TEXT}}) into `out`.
void readTexts(const std::string& path, bool required, std::unordered_map<std::string, std::string>& out,
               std::vector<SceneIssue>* issues) {
    auto report = [&](const std::string& p, const std::string& msg) {
        if (issues) issues->push_back({path, p, msg});
    };
    auto text = readTextFile(path);
    if (!text) {
        if (required) report("", "no text file for this language (English texts are shown)");
        return;
    }
    std::string err;
    auto j = parseJsonText(*text, &err);
    if (!j) return report("", err);
    if (!j->is_object() || !j->contains("texts") || !(*j)["texts"].is_object())
        return report("/texts", "a text file needs \"texts\": an object of KEY: text");
    for (auto& [k, v] : (*j)["texts"].items()) {
        if (!v.is_string())
            report("/texts/" + k, "expected a text (a string)");
        else
            out[k] = v.get<std::string>();
    }
}
}  // namespace

std::string textFilePath(const std::string& scenesDir, const std::string& lang) {
    return (fs::path(scenesDir) / "text" / (lang + ".json")).string();
}

void TextTable::load(const std::string& scenesDir, const std::string& lang, std::vector<SceneIssue>* issues) {
    en_.clear();
    lang_.clear();
    readTexts(textFilePath(scenesDir, "en"), false, en_, issues);
    if (!lang.empty() && lang != "en") readTexts(textFilePath(scenesDir, lang), true, lang_, issues);
}

const std::string* TextTable::find(const std::string& key) const {
    if (auto it = lang_.find(key); it != lang_.end()) return &it->second;
    if (auto it = en_.find(key); it != en_.end()) return &it->second;
    return nullptr;
}

std::vector<std::string> TextTable::keys() const {
    std::vector<std::string> out;
    for (auto& [k, v] : en_) out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
