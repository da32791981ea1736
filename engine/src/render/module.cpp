#include "engine/render/module.h"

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
    known_ = false;
}

void RenderSystem::animate(float dt, float) {
    Scene* s = engine_.activeScene();
    if (!s) return;
    const Vec3 g = s->settings().gravity;
    std::erase_if(particles_, [](const Ref<ParticleSystem>& r) { return !r; });
    for (const Ref<ParticleSystem>& r : particles_) {
        ParticleSystem* p = r.get();
        const GameObject& o = p->gameObject();
        if (p->enabled() && &o.scene() == s && o.activeInHierarchy() && !o.destroyPending())
            p->simulate(dt, g);
    }
}

void RenderSystem::render() {
    Scene* s = engine_.activeScene();
    Trace& t = engine_.trace();
    if (!s || !t.enabled()) return;
    const ViewState v = viewState(*s);
    const std::string cam = v.camera ? v.camera->gameObject().name() : "";
    if (!known_ || cam != camera_) t.emit("camera.view", {{"camera", cam}});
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
}

std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s) {
    auto sys = std::make_unique<detail::RenderSystem>(e, s.scenesDir);
    e.setService<detail::RenderSystem>(sys.get());
    // The UI keeps its texts clear of the touch controls, laid out as the window lays them out (also
    // headless, so a run without a window places its texts as a phone would).
    if (auto* ui = e.service<ui::Ui>())
        ui->setTouchControls(
            [&e, tc = std::make_shared<detail::TouchControls>()](const ui::ScreenMetrics& m) {
                const Scene* scene = e.activeScene();
                if (!scene) return std::vector<ui::Rect>{};
                const Prefs* prefs = e.service<Prefs>();
                tc->setMirrored(prefs && readSettings(*prefs).leftHanded);
                tc->layout(shownControls(*scene), m);
                return tc->rects();
            });
    return sys;
}

}  // namespace engine::render
