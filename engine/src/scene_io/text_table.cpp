/*
 * Loads texts from one JSON file per language and looks them up by key, with English standing in
 * for what the chosen language lacks. load reads the raw texts into en_ and lang_, and fillAll
 * derives filledEn_ and filledLang_ from them, holding just the texts whose {token} parts turned
 * into control names. find goes through these four maps, so a change to the raw maps or to
 * controls_ has to be followed by fillAll.
 */
#include "engine/scene_io/text_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/registry.h"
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
    // An absent English file passes silently, since it is read with required false.
    if (!text) {
        if (required) report("", "no text file for this language (English texts are shown)");
        return;
    }
    std::string err;
    auto root = parseJson(*text, &err);
    if (!root) return report("", err);
    Value* texts = nullptr;
    // Should "texts" occur more than once, the last one counts.
    if (root->kind == Value::Kind::Object)
        for (auto& [k, v] : root->members)
            if (k == "texts") texts = &v;
    if (!texts || texts->kind != Value::Kind::Object)
        return report("/texts", "a text file needs \"texts\": an object of KEY: text");
    // A value that is not a string is reported and skipped, and the other entries still load.
    for (auto& [k, v] : texts->members) {
        if (v.kind != Value::Kind::String)
            report("/texts/" + k, "expected a text (a string)");
        else
            out[std::move(k)] = std::move(v.s);
    }
}
}  // namespace

std::string textFilePath(const std::string& scenesDir, const std::string& lang) {
    return (fs::path(scenesDir) / "text" / (lang + ".json")).string();
}

// Both maps are emptied first, so a file that cannot be read leaves no texts of the previous
// language behind.
void TextTable::load(const std::string& scenesDir, const std::string& lang, std::vector<SceneIssue>* issues) {
    en_.clear();
    lang_.clear();
    readTexts(textFilePath(scenesDir, "en"), false, en_, issues);
    if (!lang.empty() && lang != "en") readTexts(textFilePath(scenesDir, lang), true, lang_, issues);
    fillAll();
}

void TextTable::setControls(const std::string& mode) {
    controls_ = mode;
    fillAll();
}

// With controls_ set to "touch", {jump} is replaced by the text under the key
// "controls.touch.jump", taken from lang_ before en_.
std::string TextTable::fill(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        // A missing '{' and a missing '}' both give npos here, so one test ends the loop.
        const std::size_t close = open == std::string::npos ? open : text.find('}', open + 1);
        if (close == std::string::npos) break;
        out.append(text, at, open - at);
        const std::string key = "controls." + controls_ + "." + text.substr(open + 1, close - open - 1);
        const std::string* name = nullptr;
        if (auto it = lang_.find(key); it != lang_.end())
            name = &it->second;
        else if (auto ite = en_.find(key); ite != en_.end())
            name = &ite->second;
        if (!name) {
            out.append(text, open, close + 1 - open);  // not a control: as written
        } else {
            std::string n = *name;
            // At the start of the text or of a sentence the name starts with a capital.
            std::size_t back = out.find_last_not_of(' ');
            const bool starts = back == std::string::npos || out[back] == '.' || out[back] == '?' ||
                                out[back] == '!' || out[back] == '\n';
            if (starts && !n.empty())
                n[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(n[0])));
            out += n;
        }
        // Going on after the '}' means an inserted name is not searched for tokens itself, so
        // names cannot expand without end.
        at = close + 1;
    }
    if (at < text.size()) out.append(text, at, std::string::npos);
    return out;
}

void TextTable::fillAll() {
    filledLang_.clear();
    filledEn_.clear();
    // Only the texts that a token changes are kept filled; the others are their own filled form.
    for (const auto& [k, v] : lang_)
        if (v.find('{') != std::string::npos)
            if (std::string f = fill(v); f != v) filledLang_.emplace(k, std::move(f));
    for (const auto& [k, v] : en_)
        if (v.find('{') != std::string::npos)
            if (std::string f = fill(v); f != v) filledEn_.emplace(k, std::move(f));
}

// The language's raw text must come before the filled English one, or a translation without tokens
// would lose to English. The pointer goes into a map and lasts until load or setControls rebuilds
// it.
const std::string* TextTable::find(const std::string& key) const {
    if (auto it = filledLang_.find(key); it != filledLang_.end()) return &it->second;
    if (auto it = lang_.find(key); it != lang_.end()) return &it->second;
    if (auto it = filledEn_.find(key); it != filledEn_.end()) return &it->second;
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
