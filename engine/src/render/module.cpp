/*
 * Registers the render component types and implements the render system, which simulates
 * particles, passes touch controls on to the input layer and traces changes of camera, effects and
 * fog. Finger calls change the control state and end in write(), which applies it to the input;
 * queries for a control's place or label lay the controls out first, so they answer for the
 * current scene and screen size. render() only emits trace lines, and drawing is left to the
 * drawer called in afterGui(). makeSystem() publishes the system as two services and gives the UI
 * a callback that reports the areas the controls take.
 */
#include "engine/render/module.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/settings.h"
#include "engine/render/components.h"
#include "engine/ui/ui.h"
#include "render_system.h"
#include "touch_controls.h"

namespace engine::render {
namespace detail {
namespace {
// Six decimals: the trace shows 0.3, not the float's 0.30000001192092896.
double traced(float v) {
    return std::round(double(v) * 1e6) / 1e6;
}
}  // namespace

void RenderSystem::sceneLoaded(Scene&) {
    // Makes the next traced frame emit every line again, even if the new scene has the same camera
    // and values.
    known_ = false;
}

void RenderSystem::sceneUnloading(Scene&) {
    engine_.input().actionOffers().clear();
}

// --- the touch screen of input scripts ---

void RenderSystem::relayout() {
    // Without an active scene the controls keep their last layout.
    if (Scene* s = engine_.activeScene())
        controls_->layout(shownControls(*s), engine_.screenWidth(), engine_.screenHeight());
}

// The controls' state into the input layer. While no finger holds the stick the axes keep what another
// source set (a script's `axis` line); the stick's own push is let go once, when its finger lifts.
void RenderSystem::write() {
    Input& in = engine_.input();
    // Zero is passed on while the stick is held and in the first write after its release, since
    // the axes may then still contain the stick's own push. From the second write after the
    // release their current values are passed on again.
    const bool held = controls_->stickHeld();
    const Vec2 others =
        held || stickHeldLast_ ? Vec2(0) : Vec2(in.getAxis("Horizontal"), in.getAxis("Vertical"));
    // Must come after `others`, which needs the value of the previous write.
    stickHeldLast_ = held;
    controls_->apply(in, others, engine_.screenHeight());
}

void RenderSystem::refresh() {
    relayout();
    write();
}

std::optional<Vec2> RenderSystem::controlCentre(std::string_view name) {
    relayout();
    // This name is taken before the buttons are searched, so a button called "stick" could not be
    // found here.
    if (name == "stick")
        return controls_->hasStick() ? std::optional(controls_->stickCentre()) : std::nullopt;
    controls_->updateLabels(engine_.input());  // the second action button shows while offered
    for (const auto& b : controls_->buttons())
        if (b.name == name) return b.shown ? std::optional(b.centre) : std::nullopt;
    return std::nullopt;
}

std::string RenderSystem::controlLabel(std::string_view name) {
    relayout();
    controls_->updateLabels(engine_.input());  // the action buttons' follow the offers
    // A hidden button and an unknown name both give an empty label.
    for (const auto& b : controls_->buttons())
        if (b.name == name) return b.shown ? b.label : "";
    return "";
}

float RenderSystem::stickRadius() {
    relayout();
    return controls_->hasStick() ? controls_->stickRadius() : 0.f;
}

std::optional<Vec2> RenderSystem::padPoint() {
    relayout();
    if (!controls_->hasPad()) return std::nullopt;
    const ui::Rect& r = controls_->padRect();
    // A few points across the pad's middle, the first that nothing else takes.
    for (float fx : {0.5f, 0.3f, 0.7f, 0.15f, 0.85f})
        for (float fy : {0.4f, 0.25f, 0.6f}) {
            // The middle column is tried first: a pad at x = 100 with w = 200 is probed at x =
            // 200, then at 160 and 240.
            const Vec2 p(r.x + r.w * fx, r.y + r.h * fy);
            // A button claims 1.3 times its radius, so one of radius 50 rules out points up to 65
            // from its centre. Hidden buttons count as well.
            const bool onButton =
                std::any_of(controls_->buttons().begin(), controls_->buttons().end(),
                            [&](const auto& b) { return glm::length(p - b.centre) <= b.radius * 1.3f; });
            if (!onButton && underPoint(engine_, p) == Under::Nothing) return p;
        }
    return std::nullopt;
}

float RenderSystem::lookPerPixel() {
    // The qualified name is needed: a plain call would find this member, which takes no argument.
    return detail::lookPerPixel(engine_.screenHeight());
}

void RenderSystem::fingerDown(int finger, Vec2 p) {
    if (std::find(fingers_.begin(), fingers_.end(), finger) != fingers_.end()) return fingerMove(finger, p);
    // The layout must be current before the controls decide what the finger landed on.
    relayout();
    fingers_.push_back(finger);
    controls_->pointerDown(finger, p, underPoint(engine_, p));
    write();
}

void RenderSystem::fingerMove(int finger, Vec2 p) {
    controls_->pointerMove(finger, p);
    write();
}

void RenderSystem::fingerUp(int finger) {
    std::erase(fingers_, finger);
    controls_->pointerUp(finger);
    write();
}

void RenderSystem::animate(float dt, float) {
    Scene* s = engine_.activeScene();
    if (!s) return;
    const Vec3 g = s->settings().gravity;
    // Done before the loop, which dereferences each reference without a further check.
    std::erase_if(particles_, [](const Ref<ParticleSystem>& r) { return !r; });
    for (const Ref<ParticleSystem>& r : particles_) {
        ParticleSystem* p = r.get();
        const GameObject& o = p->gameObject();
        // A system that fails this test is skipped but stays in the list, so it carries on once it
        // is enabled or active again.
        if (p->enabled() && &o.scene() == s && o.activeInHierarchy() && !o.destroyPending())
            p->simulate(dt, g);
    }
}

void RenderSystem::render() {
    Scene* s = engine_.activeScene();
    Trace& t = engine_.trace();
    // With the trace off nothing is remembered, so the first frame after it is turned on is
    // compared with the last traced one.
    if (!s || !t.enabled()) return;
    const ViewState v = viewState(*s);
    const std::string cam = v.camera ? v.camera->gameObject().name() : "";
    if (!known_ || cam != camera_) t.emit("camera.view", {{"camera", cam}});
    // The unrounded values are compared, so a change too small for six decimals still emits a
    // line. A change of camera alone does not.
    if (!known_ || v.blur != blur_ || v.vignette != vignette_)
        t.emit("camera.effects",
               {{"camera", cam}, {"blur", traced(v.blur)}, {"vignette", traced(v.vignette)}});
    const SceneSettings& st = s->settings();
    if (!known_ || st.fog != fog_ || !(st.fogColor == fogColor_) || st.fogDensity != fogDensity_)
        t.emit("fog", {{"enabled", st.fog},
                       {"r", traced(st.fogColor.r)},
                       {"g", traced(st.fogColor.g)},
                       {"b", traced(st.fogColor.b)},
                       {"density", traced(st.fogDensity)}});
    // Set after all the comparisons, because each of them reads known_ to decide whether to emit
    // regardless of the values.
    known_ = true;
    camera_ = cam;
    blur_ = v.blur;
    vignette_ = v.vignette;
    fog_ = st.fog;
    fogColor_ = st.fogColor;
    fogDensity_ = st.fogDensity;
}

void RenderSystem::afterGui() {
    if (drawer_) drawer_->drawFrame();
}

}  // namespace detail

void registerTypes(Registry& reg) {
    reg.add<Camera>("Camera");
    reg.add<Light>("Light");
    reg.add<MeshRenderer>("MeshRenderer");
    reg.add<ParticleSystem>("ParticleSystem");
    reg.add<MotionBlur>("MotionBlur");
    reg.add<Vignette>("Vignette");
    reg.add<OnScreenControls>("OnScreenControls");
    reg.add<ActionLabel>("ActionLabel");
}

std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s) {
    auto sys = std::make_unique<detail::RenderSystem>(e, s.scenesDir);
    // The services get raw pointers while ownership goes to the caller, so the system must live as
    // long as they are used. The UI has to be a service by now, or it gets no callback.
    e.setService<detail::RenderSystem>(sys.get());
    e.setService<TouchScreen>(sys.get());
    // The UI keeps its texts clear of the touch controls, laid out as the window lays them out (also
    // headless, so a run without a window places its texts as a phone would).
    if (auto* ui = e.service<ui::Ui>())
        ui->setTouchControls(
            [&e, tc = std::make_shared<detail::TouchControls>()](const ui::ScreenMetrics& m) {
                // The callback has its own TouchControls, so laying them out for the UI leaves the
                // system's controls and their fingers alone. The shared_ptr lets copies of the
                // callback use the same object. The engine is captured by reference and must
                // outlive the callback.
                const Scene* scene = e.activeScene();
                if (!scene) return std::vector<ui::Rect>{};
                const Prefs* prefs = e.service<Prefs>();
                // Read at each call, so a changed setting counts from the next one. Without
                // preferences the layout is not mirrored.
                tc->setMirrored(prefs && readSettings(*prefs).leftHanded);
                tc->layout(shownControls(*scene), m);
                return tc->rects();
            });
    return sys;
}

}  // namespace engine::render
