/*
 * Picks the scene, opens a display, reads the optional input script and starts the runtime, then
 * loops over events, script, frame, and capture or present until the window closes, a quit is
 * requested or the screenshot is taken. A failure before the loop ends with its own exit code: 1
 * for no display in a screenshot run, 2 for a bad scene, script or build list, 3 for no font.
 * Without a window a normal run goes headless instead, and the headless run's code is returned.
 */
#include "sdl_api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/play/play.h"

#include "engine/input/input_script.h"
#include "engine/render/display.h"
#include "engine/runtime/runtime.h"

namespace engine {

using render::Display;
using render::displayAvailable;
using render::DisplayOptions;
namespace {

// CPU time of the calling thread only, so sleeping or waiting for vsync does not count. Only the
// difference of two readings on the same thread means anything.
double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Frame figures of `play --stats`, averaged over about a second of frames.
struct StatsMeter {
    // GPU frames are counted apart, because a frame with a negative gpuMs has no figure and must
    // not pull the average down.
    int frames = 0, gpuFrames = 0;
    double cpu = 0, gpu = 0, since = 0;
    // One frame's CPU seconds and the renderer's figures; returns the line to show once a second is
    // up, else "".
    std::string add(double cpuSeconds, const render::FrameStats& st, double now) {
        ++frames;
        cpu += cpuSeconds;
        if (st.gpuMs >= 0) {
            gpu += st.gpuMs;
            ++gpuFrames;
        }
        // Example: 60 frames that used 0.12 s of CPU in all give 0.12 * 1e3 / 60 = 2.00 ms.
        if (now - since < 1.0) return "";
        char gpuText[32] = "n/a";
        if (gpuFrames > 0) std::snprintf(gpuText, sizeof gpuText, "%.2f ms", gpu / gpuFrames);
        char line[160];
        std::snprintf(line, sizeof line, "CPU %.2f ms, GPU %s, %d draw calls, %ld triangles, %d frames",
                      cpu * 1e3 / frames, gpuText, st.drawCalls, st.triangles, frames);
        *this = StatsMeter{};
        // The reset zeroed `since`; the next window has to start here, or it would be measured
        // from zero.
        since = now;
        return line;
    }
};

}  // namespace

int play(Runtime& rt, const PlayOptions& o) {
    Engine& e = rt.engine();
    std::string scene = o.scene;
    if (scene.empty()) {
        const auto& build = e.scenes().buildList();
        if (build.empty()) {
            log::error("Cannot start: the build list is empty and no --scene was given");
            return 2;
        }
        scene = build.front();
    }
    const bool shot = !o.screenshot.empty();
    DisplayOptions d = o.display;
    // Captures `scene` by reference and runs whatever was settled above, so the build-list
    // fallback must come first.
    auto headless = [&](const std::string& why) {
        std::cout << "wardfive play: " << why << "; running headless instead" << std::endl;
        HeadlessOptions h;
        h.scene = scene;
        return runHeadless(rt, h);
    };
    if (!displayAvailable()) {
        if (!shot) return headless("no display found");
        d.offscreen = true;
    }
    std::string err;
    auto display = Display::open(e, d, &err);
    if (!display) {
        log::error("Cannot open the window: " + err);
        // A headless run yields no picture, so a screenshot run fails here instead of falling
        // back.
        return shot ? 1 : headless("no window could be opened");
    }
    if (!display->textError().empty()) {
        // Every caption, prompt and button label would be blank: stop rather than play on.
        const std::string msg = "Cannot play without a font for the texts: " + display->textError();
        log::error(msg);
        std::cerr << "wardfive play: " << msg << std::endl;
        if (!d.offscreen) sdl().ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Ward Five", msg.c_str(), nullptr);
        return 3;
    }
    std::optional<InputScript> script;
    if (!o.inputPath.empty()) {
        script = InputScript::load(o.inputPath, &err);
        if (!script) {
            log::error("Bad input script: " + err);
            return 2;
        }
    }
    if (!rt.start(scene)) {
        log::error("Cannot start: scene '" + scene + "' did not load");
        return 2;
    }
    // Also turns the screenshot time into a frame number: 0.5 s is frame 30, and 0 s still runs
    // one frame. The 1e-6 keeps a rounding error from adding a frame.
    constexpr float kFixedDt = 1.f / 60.f;
    double played = 0;
    // A screenshot is taken after the frame that reaches its time, counted in whole 1/60 s frames.
    const long shotFrame = std::max(1L, static_cast<long>(std::ceil(o.screenshotAt / kFixedDt - 1e-6)));
    long frames = 0;
    int code = 0;
    Uint64 last = sdl().GetPerformanceCounter();
    const double freq = static_cast<double>(sdl().GetPerformanceFrequency());
    StatsMeter meter;
    meter.since = static_cast<double>(last) / freq;
    while (display->pollEvents()) {
        const Uint64 now = sdl().GetPerformanceCounter();
        // Spans the whole previous pass, present and delay included. The clamp below turns a 2 s
        // stall into a 0.1 s step.
        const double real = static_cast<double>(now - last) / freq;
        last = now;
        // A pending screenshot runs fixed frames, so the picture is the same on every run and machine.
        const float dt = shot ? kFixedDt : static_cast<float>(std::clamp(real, 1e-4, 0.1));
        const double cpu0 = o.stats ? threadCpuSeconds() : 0;
        // Gets the time before this frame is added, so the first call sees 0.
        if (script) script->apply(e, played);
        played += dt;
        rt.frame(dt);
        ++frames;
        if (o.stats) {
            const std::string line =
                meter.add(threadCpuSeconds() - cpu0, display->stats(), static_cast<double>(now) / freq);
            if (!line.empty()) {
                log::info("Frame stats: " + line);
                display->setOverlay(line);
            }
        }
        if (shot && frames >= shotFrame) {
            if (!display->capture().savePng(o.screenshot)) code = 1;
            log::info("Screenshot saved to '" + o.screenshot + "' after " + std::to_string(frames) +
                      " frames");
            break;
        }
        display->present();
        if (e.quitRequested()) break;
        // Offscreen screenshot runs skip the pacing and finish as fast as they can. Otherwise, at
        // 60 fps with 6 ms spent, the sleep is 10 ms (10.67 cut to whole milliseconds); from 90%
        // of the target on, the frame counts as paced.
        if (!d.offscreen || !shot) {
            // Vsync paces the loop where the display offers it; otherwise wait out the target frame time.
            const double target = 1.0 / std::max(e.time().targetFrameRate, 1);
            const double spent = static_cast<double>(sdl().GetPerformanceCounter() - now) / freq;
            if (spent < target * 0.9) sdl().Delay(static_cast<Uint32>((target - spent) * 1000.0));
        }
    }
    display.reset();
    rt.shutdown();
    return code;
}

}  // namespace engine
