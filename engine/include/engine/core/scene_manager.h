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
    /// Builders are owned by the scene manager.
    virtual ~SceneBuilder() = default;
    /// Does a slice of the work; returns the fraction done so far (0..1). Returns 1 when finished.
    /// On a fatal error returns std::nullopt (the error is logged and the load is abandoned).
    virtual std::optional<float> step(Scene& into, bool all) = 0;
};

/// Makes builders for scenes by name (the scene-file loader provides one).
class SceneSource {
public:
    /// Sources are owned by whoever set them (the runtime).
    virtual ~SceneSource() = default;
    /// A builder for scene `name`, or nullptr (logged) when there is no such scene.
    virtual std::unique_ptr<SceneBuilder> open(const std::string& name) = 0;
};

/// State of an asynchronous load. Progress stops at 0.9 until the scene is activated; then 1 and done.
struct AsyncOperation {
    /// 0..1: 0.9 while waiting for activation, 1 once switched.
    float progress = 0;
    /// Set once the scene is active (a failed load sets `failed` instead).
    bool isDone = false;
    /// When false, the load waits at 0.9 without switching.
    bool allowSceneActivation = true;
    /// The load failed (logged); the current scene stays.
    bool failed = false;
};

/// Which scene is active, and the switches to others (at once, at the end of a frame, or in the background).
class SceneManager {
public:
    /// A manager without scenes for `engine` (not owned).
    explicit SceneManager(Engine* engine);
    /// Unloads the active scene.
    ~SceneManager();

    /// Where scenes come from (not owned; nullptr = no scene loads).
    void setSource(SceneSource* src) { source_ = src; }
    /// The build order: build index i is buildList()[i].
    void setBuildList(std::vector<std::string> names) { build_ = std::move(names); }
    /// The build order, as set.
    const std::vector<std::string>& buildList() const { return build_; }
    /// The build index of scene `name`, or nullopt when it is not in the list.
    std::optional<int> buildIndexOf(const std::string& name) const;

    /// Requests a switch at the end of this frame; the last request of a frame wins. An unknown name
    /// is logged as an error and the current scene stays.
    void loadScene(const std::string& name);
    /// As loadScene(name) for the build list's entry; an index out of range is logged and ignored.
    void loadScene(int buildIndex);
    /// Starts loading in the background (spread over frames); switches when done and activation is
    /// allowed. An unknown index fails at once (logged) and the current scene stays.
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);

    /// The active scene, or nullptr before the first load.
    Scene* active() const { return active_.get(); }
    /// Loads and activates a scene immediately (startup, tests). Returns false on failure.
    bool loadNow(const std::string& name);
    /// The scene requested for the end of this frame, if any.
    const std::optional<std::string>& pending() const { return pending_; }

    // Engine internals: called in the end-of-frame phase and at the start of a frame.
    void stepAsync();
    /// Makes the switch requested this frame, if any.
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
