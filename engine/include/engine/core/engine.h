#pragma once
// The engine: owns the clock, the input layer, the scene manager, the routine scheduler and the systems
// (physics, animation, audio, UI, rendering) that plug into the frame. One frame, in this order:
//   1. activation: pending `start`s run (awake/onEnable ran when the object became active)
//   2. input latch
//   3. fixed steps from the scaled-time accumulator: fixedUpdate of every behaviour, then each
//      system's fixedStep (simulation, trigger enter/leave)
//   4. update of every active, enabled behaviour in scene-file order; then lateUpdate
//   5. due routines resumed (waits of scaled seconds, nextFrame)
//   6. systems' animate (clips, animators, clip events)
//   7. systems' render; then the GUI passes (layout, repaint)
//   8. end of frame: endOfFrame waits, destructions, the requested scene switch (the last request wins)

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"

namespace engine {

class Registry;
class RoutineScheduler;

/// A module that takes part in the frame. Every hook is optional.
/// Where the UI may place what the player must see or touch: the screen less what the system keeps (its
/// bars), in pixels from the top-left corner, and the screen's density in dots per inch.
struct ScreenSafeArea {
    int x = 0, y = 0, w = 0, h = 0;
    float dpi = 160;
};

/// What the platform tells the application about itself: a phone's lifecycle (the desktop's lost and
/// regained focus stand for background and foreground) and its back key.
enum class AppEvent { Background, Foreground, LowMemory, Back };
/// "background", "foreground", "low_memory", "back" (the trace's names).
const char* appEventName(AppEvent e);

class System {
public:
    /// Systems are owned by the runtime, not the engine.
    virtual ~System() = default;
    /// A scene was built and activated (awake/onEnable done); build per-scene state here.
    virtual void sceneLoaded(Scene&) {}
    /// The scene is about to be unloaded (its objects still exist).
    virtual void sceneUnloading(Scene&) {}
    /// Once per fixed step, after every behaviour's fixedUpdate.
    virtual void fixedStep(float /*dt*/) {}
    /// After routines resumed: advance clips and animators by scaled dt, fire their events.
    virtual void animate(float /*dt*/, float /*unscaledDt*/) {}
    /// Draw the frame (render systems only).
    virtual void render() {}
    /// Before each behaviour's onGUI, in both passes (the GUI resets its matrix and colour per call).
    virtual void beforeGuiCall() {}
    /// After the GUI passes (collect draw lists, consume clicks).
    virtual void afterGui() {}
    /// At the very end of the frame, after destruction and any scene switch.
    virtual void endFrame() {}
    /// The application went to the background or came back, or memory runs low (drop what can be
    /// rebuilt).
    virtual void appEvent(AppEvent) {}
};

/// What the runtime tells each module when it makes the module's system (`makeSystem(Engine&, const
/// ModuleSettings&)` in every engine/<module>/module.h).
struct ModuleSettings {
    /// Folder of the scene files and the shared libraries (clips, animators, sounds, images).
    std::string scenesDir = "scenes";
    /// No window and no sound device: the audio module takes its null backend.
    bool headless = true;
    /// Writable folder of what the modules may keep between runs and make again (built nav meshes); "" =
    /// nothing is kept.
    std::string cacheDir;
};

class Engine {
public:
    /// `registry` holds every component type the scene files may name (not owned).
    explicit Engine(Registry* registry = nullptr);
    /// Unloads the active scene, then drops the routines.
    ~Engine();
    /// Not copyable: components and services point at their engine.
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// Runs one frame of `dt` real seconds (the headless runner passes 1/60).
    void frame(float dt);

    /// The clock of the running frame.
    const Time& time() const { return time_; }
    /// The clock, writable (tests and the runtime set fixedDeltaTime and the like).
    Time& mutableTime() { return time_; }
    /// Sets Time::timeScale (applies from the next frame); below 0 and NaN become 0; traced "time.scale".
    void setTimeScale(float s);
    /// The input layer.
    Input& input() { return input_; }
    /// The scene manager.
    SceneManager& scenes() { return *scenes_; }
    /// The scene the frame runs; nullptr before one is loaded.
    Scene* activeScene() const { return scenes_->active(); }
    /// The routine scheduler.
    RoutineScheduler& routines() { return *routines_; }
    /// The component type registry given at construction; may be nullptr.
    Registry* registry() const { return registry_; }
    /// The trace the engine and the modules write events to.
    Trace& trace() { return trace_; }

    /// Plugs a system into the frame (not owned; called in the order added).
    void addSystem(System* s) { systems_.push_back(s); }
    /// Every system in the order added.
    const std::vector<System*>& systems() const { return systems_; }
    /// A service by type (physics world, audio, UI...): set by the module that owns it.
    template <class T>
    void setService(T* s) {
        services_[typeid(T)] = s;
    }
    /// The service of type T; nullptr when no module set one.
    template <class T>
    T* service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    /// Screen size in pixels (the window sets it; headless default 1280x720).
    int screenWidth() const { return screenW_; }
    /// Screen height in pixels.
    int screenHeight() const { return screenH_; }
    /// Sets the screen size in pixels (the window does, on every resize).
    void setScreenSize(int w, int h) { screenW_ = w, screenH_ = h; }
    /// The safe area and density the window read from the display (headless: the whole screen at 160
    /// dpi, the density Android counts its units in).
    ScreenSafeArea safeArea() const {
        if (safe_.w > 0 && safe_.h > 0) return safe_;
        return {0, 0, screenW_, screenH_, safe_.dpi};
    }
    void setSafeArea(const ScreenSafeArea& a) { safe_ = a; }

    /// Hands a platform event to the engine, between frames (traced "app"). Background stops time (the
    /// time scale goes to 0 and is given back on the way to the foreground), then the systems (audio
    /// holds its sounds) and every active behaviour's onApplicationPause hear it; a second Background
    /// before the Foreground changes nothing. LowMemory is logged and goes to the systems; Back goes to
    /// every active behaviour's onBackKey.
    /// The owner's part (the runtime writes the preferences on Background) runs last, inside the same
    /// lock. Safe to call from the thread that delivers the platform's events while frames run on another:
    /// it waits for the frame held by frameMutex().
    void appEvent(AppEvent e);
    void setAppEventHandler(std::function<void(AppEvent)> h) { appHandler_ = std::move(h); }
    bool inBackground() const { return background_; }
    /// Held around a whole frame by the loop that runs frames (the runtime).
    std::recursive_mutex& frameMutex() { return frameMutex_; }

    /// Asks the application to quit at the end of the frame.
    void quit();
    /// Whether quit() was called.
    bool quitRequested() const { return quit_; }
    /// Cursor state (the window shows/locks the pointer accordingly). Change it through the setters so
    /// the change is traced ("cursor").
    bool cursorVisible = true;
    /// The pointer is captured for mouse look (the window's relative mouse mode).
    bool cursorLocked = false;
    /// Sets both; a change is traced as "cursor".
    void setCursor(bool visible, bool locked);
    /// setCursor with the lock unchanged.
    void setCursorVisible(bool visible) { setCursor(visible, cursorLocked); }
    /// setCursor with the visibility unchanged.
    void setCursorLocked(bool locked) { setCursor(cursorVisible, locked); }

    /// The folder where the application's data files ("text.txt") are read.
    std::string dataPath = ".";

    /// Whether the current frame is inside the GUI passes, and which one (for the GUI module).
    enum class GuiPass { None, Layout, Repaint };
    /// None outside the GUI passes.
    GuiPass guiPass() const { return guiPass_; }
    /// Runs the active scene's GUI passes once more, outside a frame and with no time passing in them
    /// (deltaTime 0): the GUI module's measure of another screen shape.
    void measureGui();

    /// Calls `fn`, catching and logging any exception (rate-limited per `site`).
    template <class F>
    void guarded(const char* site, const Component* c, F&& fn);
    /// Logs `e` with the site and `c`'s type and object (`c` may be nullptr), at most once per 300 frames.
    void reportError(const char* site, const Component* c, const std::exception& e);
    /// The "lifecycle" trace event of a hook about to run (awake, onEnable, start, onDisable, onDestroy).
    void traceHook(const char* site, const Component* c);

    /// The engine whose frame is running (or the last one made).
    static Engine* current();

private:
    void appEventHere(AppEvent e);
    void runStarts(Scene& s);
    void fixedSteps(Scene& s, float scaledDt);
    void runUpdates(Scene& s);
    void runGui(Scene& s);
    Registry* registry_;
    Time time_;
    Input input_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<RoutineScheduler> routines_;
    Trace trace_;
    std::vector<System*> systems_;
    std::unordered_map<std::type_index, void*> services_;
    double fixedAccumulator_ = 0;
    int screenW_ = 1280, screenH_ = 720;
    ScreenSafeArea safe_{0, 0, 0, 0, 160};
    bool quit_ = false;
    bool background_ = false;
    std::function<void(AppEvent)> appHandler_;
    std::recursive_mutex frameMutex_;
    float scaleBeforeBackground_ = 1;
    GuiPass guiPass_ = GuiPass::None;
};

template <class F>
void Engine::guarded(const char* site, const Component* c, F&& fn) {
    if (trace_.detail(kTraceLifecycle)) traceHook(site, c);
    try {
        fn();
    } catch (const std::exception& e) {
        reportError(site, c, e);
    }
}

}  // namespace engine
