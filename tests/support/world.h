#pragma once
// Test support: a whole runtime over a scenes folder (or an empty one), stepped frame by frame at the
// headless runner's fixed 1/60 s, with the log captured and the trace collected as lines.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"

namespace testing_support {

/// The repository's folder (tests find scenes/ and fixtures through it).
std::string sourceDir();
/// A fresh empty folder under the system temp folder, removed when the returned holder goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct WorldOptions {
    /// Folder of scene files; "" = an empty temporary folder (build scenes in code).
    std::string scenesDir;
    /// Registers extra types (the game's list, or a test's own behaviours).
    std::function<void(engine::Registry&)> registerTypes;
    std::string dataDir;
    /// Folder of the engine's caches (built nav meshes); "" = none.
    std::string cacheDir;
};

class World {
public:
    explicit World(WorldOptions o = {});
    ~World();

    engine::Runtime& runtime() { return *rt_; }
    engine::Engine& engine() { return rt_->engine(); }
    engine::Input& input() { return rt_->engine().input(); }
    engine::Scene& scene() { return *rt_->engine().activeScene(); }
    const std::string& prefsDir() const { return prefs_.path(); }

    /// Loads a scene file by name now (fails the test if it does not load).
    bool load(const std::string& scene);
    /// An empty scene made in code, active at once.
    engine::Scene& emptyScene(const std::string& name = "test");
    /// Steps n frames of 1/60 s.
    void frames(int n);
    /// Steps whole frames until at least `s` more seconds of unscaled time have passed.
    void seconds(double s);
    double time() const;

    /// Every log line so far (level, text), and whether one contains `text`.
    const std::vector<std::pair<engine::LogLevel, std::string>>& logs() const { return logs_; }
    bool logged(const std::string& text) const;
    int errors() const;
    /// Every trace line so far.
    const std::vector<std::string>& trace() const { return trace_; }
    /// Trace lines whose event is `ev`.
    std::vector<std::string> events(const std::string& ev) const;

private:
    TempDir prefs_;
    std::unique_ptr<TempDir> scenes_;
    std::unique_ptr<engine::Runtime> rt_;
    std::vector<std::pair<engine::LogLevel, std::string>> logs_;
    std::vector<std::string> trace_;
};

}  // namespace testing_support
