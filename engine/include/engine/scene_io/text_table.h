#pragma once
// The text table: every text a player reads, keyed by an id, in scenes/text/en.json; a translation in
// scenes/text/CODE.json. A scene field "@text:KEY" takes the chosen language's text, else the English one;
// a key in neither shows as the key itself (and `wardfive validate` reports it). A text names a control
// by a token, "{E}", that the table fills in for the player's controls: the text "controls.MODE.E" of
// the mode in use ("desktop": the key, "E"; "touch": the on-screen control, "the action button"),
// capitalised where it starts a sentence. A token without such a text stays as written.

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
    /// The controls the tokens name: "desktop" (the default) or "touch".
    void setControls(const std::string& mode);
    /// The text of `key` in the language, else in English; nullptr if neither has it.
    const std::string* find(const std::string& key) const;
    /// The keys of the English table.
    std::vector<std::string> keys() const;

    /// `text` with its tokens filled in for the controls in use.
    std::string fill(const std::string& text) const;

private:
    void fillAll();
    std::unordered_map<std::string, std::string> lang_, en_;
    // The texts whose tokens fill in to something else, filled in; find() takes the others as written.
    std::unordered_map<std::string, std::string> filledLang_, filledEn_;
    std::string controls_ = "desktop";
};

/// Path of the text file of a language: DIR/text/CODE.json.
std::string textFilePath(const std::string& scenesDir, const std::string& lang);

}  // namespace engine
