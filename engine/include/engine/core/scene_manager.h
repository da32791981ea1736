#pragma once
// Scene loading: the build list, load by name or build index (takes effect at the end of the frame;
// the rest of the calling handler still runs), and asynchronous loads with real progress.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;
class Scene;

/// Builds a scene's objects into an empty Scene, in steps so an asynchronous load can spread the work.
class SceneBuilder {
public:
    virtual ~SceneBuilder() = default;
    /// Does a slice of the work; returns the fraction done so far (0..1). Returns 1 when finished.
    /// On a fatal error returns std::nullopt (the error is logged and the load is abandoned).
    virtual std::optional<float> step(Scene& into, bool all) = 0;
};

/// Makes builders for scenes by name (the scene-file loader provides one).
class SceneSource {
public:
    virtual ~SceneSource() = default;
    virtual std::unique_ptr<SceneBuilder> open(const std::string& name) = 0;
};

/// State of an asynchronous load. Progress stops at 0.9 until the scene is activated; then 1 and done.
struct AsyncOperation {
    float progress = 0;
    bool isDone = false;
    /// When false, the load waits at 0.9 without switching.
    bool allowSceneActivation = true;
    bool failed = false;
};

class SceneManager {
public:
    explicit SceneManager(Engine* engine);
    ~SceneManager();

    void setSource(SceneSource* src) { source_ = src; }
    /// The build order: build index i is buildList()[i].
    void setBuildList(std::vector<std::string> names) { build_ = std::move(names); }
    const std::vector<std::string>& buildList() const { return build_; }
    std::optional<int> buildIndexOf(const std::string& name) const;

    /// Requests a switch at the end of this frame; the last request of a frame wins. An unknown name
    /// is logged as an error and the current scene stays.
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    /// Starts loading in the background (spread over frames); switches when done and activation is
    /// allowed. An unknown index fails at once (logged) and the current scene stays.
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);

    Scene* active() const { return active_.get(); }
    /// Loads and activates a scene immediately (startup, tests). Returns false on failure.
    bool loadNow(const std::string& name);
    /// The scene requested for the end of this frame, if any.
    const std::optional<std::string>& pending() const { return pending_; }

    // Engine internals: called in the end-of-frame phase and at the start of a frame.
    void stepAsync();
    void applyPending();
    /// Callbacks run after every switch (the prefs store saves here).
    void onSwitched(std::function<void(Scene&)> fn) { switched_.push_back(std::move(fn)); }

private:
    bool switchTo(const std::string& name, std::unique_ptr<Scene> prebuilt);
    Engine* engine_;
    SceneSource* source_ = nullptr;
    std::vector<std::string> build_;
    std::unique_ptr<Scene> active_;
    std::optional<std::string> pending_;
    struct Async {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        std::unique_ptr<Scene> scene;
        std::unique_ptr<SceneBuilder> builder;
    };
    std::unique_ptr<Async> async_;
    std::vector<std::function<void(Scene&)>> switched_;
};

}  // namespace engine
