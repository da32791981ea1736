#pragma once
// The text table: every text a player reads, keyed by an id, in scenes/text/en.json; a translation in
// scenes/text/CODE.json. A scene field "@text:KEY" takes the chosen language's text, else the English one;
// a key in neither shows as the key itself (and `wardfive validate` reports it).

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene_io/scene_loader.h"

namespace engine {

class TextTable {
public:
    /// The prefix of a text reference in a scene file.
    static constexpr const char* kPrefix = "@text:";

    /// Reads DIR/text/en.json and, for another language, DIR/text/CODE.json. A missing English table is
    /// an empty one; a missing translation, a broken file or a non-text entry is an issue.
    void load(const std::string& scenesDir, const std::string& lang, std::vector<SceneIssue>* issues);
    /// The text of `key` in the language, else in English; nullptr if neither has it.
    const std::string* find(const std::string& key) const;
    /// The keys of the English table.
    std::vector<std::string> keys() const;

private:
    std::unordered_map<std::string, std::string> lang_, en_;
};

/// Path of the text file of a language: DIR/text/CODE.json.
std::string textFilePath(const std::string& scenesDir, const std::string& lang);

}  // namespace engine
