// Frame time of the greybox corridor sample at 1280x720 on whatever GL the machine has (llvmpipe here),
// offscreen, with fog, vignette and motion blur, beside the same frames without the post effects.
// Each iteration is a whole engine frame (behaviours, physics, UI) plus the draw, waited for with
// glFinish; the counters give the draw calls and meshes of a frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "engine/render/display.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"

namespace {

void corridorFrame(benchmark::State& state, bool post) {
    engine::log::setConsole(false);
    engine::RuntimeOptions o;
    o.scenesDir = std::string(WF_SOURCE_DIR) + "/scenes/samples/corridor";
    o.prefsDir = (std::filesystem::temp_directory_path() / "wf-render-bench").string();
    o.registerTypes = game::registerGameTypes;
    engine::Runtime rt(o);
    engine::render::DisplayOptions d;
    d.width = 1280;
    d.height = 720;
    d.offscreen = true;
    std::string err;
    auto display = engine::render::Display::open(rt.engine(), d, &err);
    if (!display) {
        state.SkipWithError(err.c_str());
        return;
    }
    if (!rt.start("corridor")) {
        state.SkipWithError("the corridor sample did not load");
        return;
    }
    engine::GameObject* cam = rt.engine().activeScene()->find("FirstPersonCharacter");
    cam->getComponent<engine::render::MotionBlur>()->blurAmount = post ? 0.6f : 0.f;
    cam->getComponent<engine::render::Vignette>()->intensity = post ? 0.5f : 0.f;
    long frame = 0;
    auto step = [&] {
        display->pollEvents();
        // Turning a few degrees left and right, so the blur has something to smear and every run sees
        // the same part of the corridor.
        const float turn = (frame++ / 30) % 2 ? -0.05f : 0.05f;
        rt.engine().input().addTouchpad("Touchpad", engine::Vec2(turn, 0.f));
        rt.frame(1.f / 60.f);
        display->finish();
    };
    for (int i = 0; i < 30; ++i) step();
    for (auto _ : state) step();
    const engine::render::FrameStats s = display->stats();
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["meshes"] = s.meshes;
    state.counters["particles"] = s.particles;
    display.reset();
    engine::log::setConsole(true);
}

BENCHMARK_CAPTURE(corridorFrame, fog_vignette_blur, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(corridorFrame, fog_only, false)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
