#pragma once
// The whole engine put together: registry, engine, scene files, preferences and every module's system.
// The app, the tests and the benchmarks make one of these.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/settings.h"
#include "engine/scene_io/scene_loader.h"

namespace engine {

struct RuntimeOptions {
    /// Folder with the scene files and build.json.
    std::string scenesDir = "scenes";
    /// A pack (`wardfive pack`) to run from instead of `scenesDir` ("" = none): it is mounted through the
    /// asset layer and read as the scene folder.
    std::string dataPack;
    /// Folder of the preferences file ("" = Prefs::defaultDir(), the platform's folder).
    std::string prefsDir;
    /// The application's data folder ("text.txt"; "" = the platform's folder for writable files).
    std::string dataDir;
    /// Language of the texts (scenes/text/CODE.json, English for a key it lacks).
    std::string language = "en";
    /// Writable folder of what the engine keeps between runs and makes again when it is stale or damaged
    /// (built nav meshes); "" = nothing is kept (tests and tools).
    std::string cacheDir;
    /// The controls the texts name: "touch" (the on-screen controls) or "desktop" (the keys); "" = the
    /// platform's (touch on Android).
    std::string controls;
    /// Log file ("" = "wardfive.log" in the preferences folder); the trace is a file of its own.
    std::string logPath;
    /// Trace file ("" = none).
    std::string tracePath;
    /// Opt-in trace events ("lifecycle,routine,physics,ui,gui" or "all"; "" = none).
    std::string traceDetail;
    /// Registers the game's behaviours (the app passes the game's list; engine tests pass nothing).
    std::function<void(Registry&)> registerTypes;
    /// Headless: no window, null audio backend.
    bool headless = true;
};

class Runtime {
public:
    /// Registers the types, opens the trace, mounts the pack, reads build.json and the preferences.
    explicit Runtime(RuntimeOptions opts);
    /// shutdown(), then the engine (and its scene) goes before the systems.
    ~Runtime();

    /// Every component type the modules and the game registered.
    Registry& registry() { return registry_; }
    /// The engine (never absent).
    Engine& engine() { return *engine_; }
    /// The scene files of the scenes folder or the pack.
    SceneFiles& files() { return *files_; }
    /// The preferences store (also the engine's Prefs service).
    Prefs& prefs() { return *prefs_; }
    /// The options as applied (scenesDir is the pack when one is given; dataDir filled in).
    const RuntimeOptions& options() const { return opts_; }

    /// Loads the named scene at once (false, logged, if it cannot be loaded).
    bool start(const std::string& scene);
    /// One frame; also saves preferences on their schedule. The player's settings (engine/prefs/settings.h)
    /// that changed since the last frame apply before it: the look scale of the input layer, the size of
    /// the texts, and the volumes of every mixer that exposes "MusicVolume" / "SoundEffectVolume" (only
    /// once a volume was saved: until then the mixers keep their own values).
    void frame(float dt);
    /// Saves preferences and closes the trace (also done by the destructor).
    void shutdown();
    /// A platform event (Engine::appEvent, which the window calls). Going to the background also writes
    /// the preferences and the trace at once, before it returns: a phone may end the application in the
    /// background without warning.
    void appEvent(AppEvent e) { engine_->appEvent(e); }

    /// Module hooks: each module adds itself here (a System and/or services), in install order.
    void adopt(std::unique_ptr<System> s);

private:
    void seedDataFolder();
    void applySettings();
    RuntimeOptions opts_;
    Registry registry_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SceneFiles> files_;
    std::unique_ptr<Prefs> prefs_;
    std::vector<std::unique_ptr<System>> systems_;
    bool shut_ = false;
    std::optional<PlayerSettings> applied_;  // the settings as last applied
};

/// Registers the engine's own component types (every module's) into `reg`.
void registerEngineTypes(Registry& reg);
/// Every problem of the shared libraries (clips, animators, sounds) beside the scene files, one line each
/// ("file: JSON path: what is wrong").
std::vector<std::string> checkLibraries(const std::string& scenesDir);
/// Loads each scene of the build list once, headless, in a runtime of its own made from `o` (its scenes,
/// its types), so that every nav mesh is built into `dir`/navmesh/. Returns the files as {name inside a
/// pack ("navmesh/SCENE.navmesh"), path}, the form PackOptions::extra takes, in build-list order; a scene
/// that does not load or builds no mesh is left out (its load logs why).
std::vector<std::pair<std::string, std::string>> bakeNavMeshes(RuntimeOptions o, const std::string& dir);

struct HeadlessOptions {
    /// The scene loaded first.
    std::string scene;
    /// An input script to play ("" = none); a bad script ends the run with code 2.
    std::string inputPath;
    /// Run length in seconds of 1/60 s frames, used when `frames` is not set; default 10 s.
    std::optional<double> seconds;
    /// Run length in frames; wins over `seconds`.
    std::optional<long> frames;
    /// Called after every frame (tests watch the game through it); empty: nothing.
    std::function<void(Engine&)> afterFrame;
};
/// Runs frames of 1/60 s until the seconds or frames run out, the input script quits or the game quits.
/// Returns the process exit code (0 ok, 2 bad input or scene).
int runHeadless(Runtime& rt, const HeadlessOptions& o);

}  // namespace engine
