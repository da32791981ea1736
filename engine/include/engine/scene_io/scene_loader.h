#pragma once
// Scene files: JSON, one file per scene under a scenes folder, plus build.json (the build order) and the
// shared libraries the modules read (clips, animators, sounds, texts). Loading a broken file fails with
// the file, the JSON path and what is wrong, and builds nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/scene_manager.h"

namespace engine {

/// Limits of a scene file's transforms: a position component within +-100,000 units (100 km; float
/// keeps millimetres there), a scale component within +-10,000, an Euler angle within +-1,000,000
/// degrees. A scene's numeric settings (fog density, gravity, nav agent sizes) within +-1,000,000.
inline constexpr float kMaxWorldCoordinate = 100000.f;
inline constexpr float kMaxScale = 10000.f;
inline constexpr float kMaxRotationDegrees = 1000000.f;
inline constexpr float kMaxSettingValue = 1000000.f;

class Registry;
class Scene;
class TextTable;
struct Value;

/// A component of a scene file just read (its prefab instances expanded), before anything is built.
struct ComponentEntry {
    /// Its registered type.
    const TypeInfo* type = nullptr;
    /// Its field values as written (an Object; "@" references unresolved).
    Value fields;
    /// Whether it starts enabled: its object and every parent active, the component enabled.
    bool enabled = true;
};

/// One problem found in a scene file.
struct SceneIssue {
    /// The file the problem is in.
    std::string file;
    std::string path;  // JSON path, e.g. /objects/3/components/1/fields/Key
    /// What is wrong, for a developer to mend.
    std::string message;
    /// "FILE: PATH: MESSAGE", one log line.
    std::string text() const { return file + ": " + path + ": " + message; }
};

/// Reads scene files from a folder; the engine's SceneSource.
class SceneFiles : public SceneSource {
public:
    /// Reads scenes from `dir` through the asset layer; `registry` names the component types (not owned).
    SceneFiles(std::string dir, const Registry* registry);
    /// Frees the text table.
    ~SceneFiles() override;

    /// The scenes folder.
    const std::string& dir() const { return dir_; }
    /// The language of "@text:KEY" fields ("en" by default; CODE picks text/CODE.json, English per
    /// missing key). A code that is not a language code (letters, digits, '-', '_') is refused and logged.
    void setLanguage(const std::string& code);
    /// The language code in use; default "en".
    const std::string& language() const { return lang_; }
    /// The controls the texts name ("desktop" by default, or "touch"; see TextTable). Anything else is
    /// refused and logged.
    void setControls(const std::string& mode);
    /// The controls the texts name.
    const std::string& controls() const { return controls_; }
    /// The text table of the language (read on first use; its problems are logged once).
    const TextTable& texts() const;
    /// Reads build.json; returns the scene names in build order (empty with an issue on failure).
    std::vector<std::string> readBuildList(std::vector<SceneIssue>* issues = nullptr) const;
    /// Path of the named scene's file (dir/NAME.json).
    std::string pathOf(const std::string& name) const;

    /// A builder for the named scene (the scene manager's path); nullptr (logged) when there is no file.
    std::unique_ptr<SceneBuilder> open(const std::string& name) override;
    /// Builds the named scene into `into` at once; on failure fills `issues` and builds nothing.
    bool build(const std::string& name, Scene& into, std::vector<SceneIssue>* issues);
    /// Checks a scene file without building it (every problem, not just the first).
    std::vector<SceneIssue> validate(const std::string& file) const;
    /// Checks every *.json scene in the folder and build.json; libraries are checked by their modules.
    std::vector<SceneIssue> validateAll() const;

    /// A module's hook for the scene's "settings" object (fog, gravity, nav, controls...).
    using SettingsHook = std::function<void(Scene&, const Value& settings)>;
    /// Adds a hook; every hook runs, in the order added, for each built scene that has "settings".
    void addSettingsHook(SettingsHook h) { hooks_.push_back(std::move(h)); }
    /// A module's hook for a scene file the scene manager loads, run once the file is read and before its
    /// objects are built: its components of the types `wants` picks, in file order.
    struct ReadHook {
        std::function<bool(const TypeInfo&)> wants;
        std::function<void(const std::vector<ComponentEntry>&)> run;
    };
    /// Adds a hook; every hook runs, in the order added.
    void addReadHook(ReadHook h) { readHooks_.push_back(std::move(h)); }

private:
    std::string dir_;
    const Registry* registry_;
    std::vector<SettingsHook> hooks_;
    std::vector<ReadHook> readHooks_;
    std::string lang_ = "en";
    std::string controls_ = "desktop";
    mutable std::unique_ptr<TextTable> texts_;
};

/// Reads a JSON file into a Value (no "@" resolution); std::nullopt with `error` set on failure.
std::optional<Value> readJsonFile(const std::string& path, std::string* error);
/// As readJsonFile, from text in memory.
std::optional<Value> parseJson(const std::string& text, std::string* error);

}  // namespace engine
