/*
 * Runs the game frame by frame: it advances the clock, then takes the active scene and the
 * registered systems through starts, input, physics, updates, routines, animation, rendering, GUI
 * and cleanup. The clock is set first because the later stages read it. Behaviour hooks are called
 * through wrappers that know the component, so an error can be reported against it. The scene held
 * at the start of a frame is compared with the active one before later stages use it. Application
 * events arrive separately and can halt game time.
 */
#include "engine/core/engine.h"

#include <cmath>

#include "engine/core/component.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"

namespace engine {
namespace {
// The engine built last or the one that last began a frame; null once that one is destroyed.
Engine* g_current = nullptr;
}

Engine* Engine::current() {
    return g_current;
}

Engine::Engine(Registry* registry)
    : registry_(registry),
      scenes_(std::make_unique<SceneManager>(this)),
      routines_(std::make_unique<RoutineScheduler>(this)) {
    g_current = this;
    // The log keeps a pointer to a member of this engine, which is why the destructor takes it
    // back.
    log::setTrace(&trace_);
    log::startRun();
}

Engine::~Engine() {
    scenes_.reset();  // unloads the active scene while the scheduler still exists
    routines_.reset();
    log::setTrace(nullptr);
    if (g_current == this) g_current = nullptr;
}

void Engine::setTimeScale(float s) {
    if (!(s >= 0)) s = 0;  // also catches NaN
    if (s == time_.timeScale_) return;
    time_.timeScale_ = s;
    if (trace_.enabled()) trace_.emit("time.scale", {{"value", s}});
}

void Engine::setCursor(bool visible, bool locked) {
    if (visible == cursorVisible && locked == cursorLocked) return;
    cursorVisible = visible;
    cursorLocked = locked;
    if (trace_.enabled()) trace_.emit("cursor", {{"visible", visible}, {"locked", locked}});
}

const char* appEventName(AppEvent e) {
    switch (e) {
        case AppEvent::Background:
            return "background";
        case AppEvent::Foreground:
            return "foreground";
        case AppEvent::LowMemory:
            return "low_memory";
        case AppEvent::Back:
            return "back";
    }
    return "?";
}

// The mutex is held for the whole event, including the handler, which runs after the systems and
// behaviours have had it.
void Engine::appEvent(AppEvent e) {
    std::lock_guard lock(frameMutex_);
    appEventHere(e);
    if (appHandler_) appHandler_(e);
}

void Engine::appEventHere(AppEvent e) {
    // Repeats are dropped, or a second Background would save the scale 0 set by the first and
    // Foreground would bring back a stopped game.
    if (e == AppEvent::Background && background_) return;
    if (e == AppEvent::Foreground && !background_) return;
    if (trace_.enabled()) trace_.emit("app", {{"event", appEventName(e)}});
    if (e == AppEvent::Background) {
        background_ = true;
        scaleBeforeBackground_ = time_.timeScale();
        setTimeScale(0);
    } else if (e == AppEvent::Foreground) {
        background_ = false;
        // Puts back the scale saved on entering the background, overriding a change made in
        // between.
        setTimeScale(scaleBeforeBackground_);
    } else if (e == AppEvent::LowMemory) {
        log::warn("Low memory: dropping the caches that can be rebuilt");
    }
    // Systems hear every event that gets this far, even without a scene; behaviours are not told
    // of low memory.
    for (System* sys : systems_) sys->appEvent(e);
    Scene* s = activeScene();
    if (!s || e == AppEvent::LowMemory) return;
    // The behaviours of this moment: a hook may make or destroy objects.
    std::vector<Ref<Behaviour>> listeners;
    for (const auto& o : s->objects())
        for (const auto& c : o->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled())
                listeners.emplace_back(b);
    for (auto& b : listeners) {
        // An earlier listener may have destroyed or disabled this one; the Ref then tests false
        // instead of dangling.
        if (!b || !b->isActiveAndEnabled()) continue;
        Behaviour* raw = b.get();
        guarded(e == AppEvent::Back ? "onBackKey" : "onApplicationPause", raw, [&] {
            if (e == AppEvent::Back)
                raw->onBackKey();
            else
                raw->onApplicationPause(e == AppEvent::Background);
        });
    }
}

void Engine::quit() {
    if (!quit_ && trace_.enabled()) trace_.emit("app.quit");
    quit_ = true;
}

void Engine::traceHook(const char* site, const Component* c) {
    static constexpr std::pair<std::string_view, std::string_view> kHooks[] = {{"awake", "awake"},
                                                                               {"onEnable", "enable"},
                                                                               {"start", "start"},
                                                                               {"onDisable", "disable"},
                                                                               {"onDestroy", "destroy"}};
    if (!c) return;
    // Compares the text, not the pointers. Sites outside the table, such as "update", leave no
    // lifecycle entry.
    for (auto& [hook, name] : kHooks)
        if (hook == site) {
            trace_.emit("lifecycle",
                        {{"hook", name}, {"object", c->gameObject().name()}, {"type", c->typeName()}});
            return;
        }
}

void Engine::reportError(const char* site, const Component* c, const std::exception& e) {
    std::string where = site;
    if (c) {
        where += " of ";
        where += c->typeName();
        where += " on '";
        where += c->gameObject().name();
        where += "'";
    }
    // Keyed by place without the exception text, so different errors from the same hook, type and
    // object name share one key.
    log::errorOnce(where, where + ": " + e.what());
}

// Repeats until nothing is pending, so behaviours created by a start() are started in the same
// frame. Swapping the list out lets it grow while the batch runs. A disabled behaviour is dropped
// here and listed again by setEnabled().
void Engine::runStarts(Scene& s) {
    auto& pending = s.pendingStarts();
    while (!pending.empty()) {
        std::vector<Behaviour*> batch;
        std::swap(batch, pending);
        for (Behaviour* b : batch)
            if (b && !b->started && b->isActiveAndEnabled()) {
                b->started = true;
                guarded("start", b, [&] { b->start(); });
            }
    }
}

namespace {
template <class F>
void forEachHook(Engine& e, Scene& s, int bit, const char* site, F&& call) {
    auto& list = s.hookList(bit);
    const std::size_t n = list.size();  // behaviours added during the loop wait for the next frame
    // Goes by index because a hook may add behaviours and so move the list's storage.
    for (std::size_t i = 0; i < n; ++i) {
        Behaviour* b = list[i];
        if (b && b->started && b->isActiveAndEnabled()) {
            // Caught per behaviour, so one that throws does not keep the others from their turn.
            try {
                call(b);
            } catch (const std::exception& ex) {
                e.reportError(site, b, ex);
            }
        }
    }
}
}  // namespace

void Engine::fixedSteps(Scene& s, float scaledDt) {
    if (scaledDt <= 0) return;
    // Time short of a full step is carried over: with a step of 0.02, a frame of 0.05 runs two
    // steps and leaves 0.01, and the next such frame runs three.
    fixedAccumulator_ += scaledDt;
    const double step = time_.fixedDeltaTime;
    int steps = 0;
    const float frameDt = time_.deltaTime;
    time_.deltaTime = time_.fixedDeltaTime;  // inside physics steps deltaTime is the step
    // The small tolerance keeps rounding from putting off a step that is due.
    while (fixedAccumulator_ + 1e-7 >= step) {
        if (steps == time_.maxStepsPerFrame) {
            fixedAccumulator_ = 0;  // drop the backlog of a very slow frame
            break;
        }
        if (trace_.detail(kTracePhysics)) trace_.emit("physics.step", {{"step", steps + 1}, {"dt", step}});
        forEachHook(*this, s, 1, "fixedUpdate", [](Behaviour* b) { b->fixedUpdate(); });
        for (System* sys : systems_) sys->fixedStep(time_.fixedDeltaTime);
        fixedAccumulator_ -= step;
        ++steps;
        // A step may have changed the active scene; the remaining steps must not run on the old
        // one.
        if (scenes_->active() != &s) break;
    }
    // The tolerance can let a step run slightly early and leave a tiny negative rest.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
    time_.deltaTime = frameDt;
}

void Engine::runUpdates(Scene& s) {
    forEachHook(*this, s, 0, "update", [](Behaviour* b) { b->update(); });
    forEachHook(*this, s, 2, "lateUpdate", [](Behaviour* b) { b->lateUpdate(); });
}

// Each onGUI runs twice per frame, first for layout and then for repaint, so it should not count
// on being called once. guiPass_ tells the passes apart and is None outside them.
void Engine::runGui(Scene& s) {
    if (s.hookList(3).empty()) return;
    auto call = [this](Behaviour* b) {
        for (System* sys : systems_) sys->beforeGuiCall();
        b->onGUI();
    };
    guiPass_ = GuiPass::Layout;
    forEachHook(*this, s, 3, "onGUI", call);
    guiPass_ = GuiPass::Repaint;
    forEachHook(*this, s, 3, "onGUI", call);
    guiPass_ = GuiPass::None;
}

void Engine::measureGui() {
    Scene* s = scenes_->active();
    // Refused during a GUI pass, since a nested run would reset guiPass_ under the outer one.
    if (!s || guiPass_ != GuiPass::None) return;
    const float dt = time_.deltaTime, unscaled = time_.unscaledDeltaTime;
    // With both deltas at zero, anything onGUI advances by them stands still during this extra
    // pass.
    time_.deltaTime = time_.unscaledDeltaTime = 0;
    runGui(*s);
    time_.deltaTime = dt;
    time_.unscaledDeltaTime = unscaled;
}

void Engine::frame(float dt) {
    g_current = this;
    // Negative and NaN times become 0, so the clocks never run backwards.
    if (!(dt >= 0)) dt = 0;
    time_.frameCount += 1;
    time_.unscaledDeltaTime = dt;
    // With dt 0.016 and scale 0.5 the scaled delta is 0.008. At scale 0 game time stands still
    // while the unscaled clock goes on.
    time_.deltaTime = dt * time_.timeScale_;
    time_.time += time_.deltaTime;
    time_.unscaledTime += dt;
    time_.timeSinceLevelLoad += time_.deltaTime;
    trace_.setClock(time_.frameCount, time_.time);
    log::setFrame(time_.frameCount);

    scenes_->stepAsync();
    // Read after stepAsync() and kept for the frame; the later comparisons with active() are made
    // against it.
    Scene* s = scenes_->active();
    if (s) runStarts(*s);                                            // 1. activation
    input_.latch();                                                  // 2. input
    if (s) fixedSteps(*s, time_.deltaTime);                          // 3. physics
    if (s && scenes_->active() == s) runUpdates(*s);                 // 4. updates
    // Given scaled time, so routines waiting for a moment stay asleep while the scale is 0.
    routines_->resumeDue(time_.time);                                // 5. routines
    for (System* sys : systems_) sys->animate(time_.deltaTime, dt);  // 6. animation
    for (System* sys : systems_) sys->render();                      // 7. render and GUI
    if (s && scenes_->active() == s) runGui(*s);
    for (System* sys : systems_) sys->afterGui();
    routines_->resumeEndOfFrame();  // 8. end of frame
    // Asks for the active scene anew and flushes its destroyed objects before applyPending() acts
    // on pending scene changes.
    if (Scene* cur = scenes_->active()) cur->flushDestroyed(time_.time);
    scenes_->applyPending();
    for (System* sys : systems_) sys->endFrame();
}

}  // namespace engine
