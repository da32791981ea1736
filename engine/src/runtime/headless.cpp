/*
 * Steps a runtime through a limited number of frames of 1/60 s each, with scripted input applied
 * before each frame. A bad script or a scene that does not load returns 2 before the first frame;
 * an early quit still returns 0.
 */
#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input_script.h"
#include "engine/runtime/runtime.h"

namespace engine {

int runHeadless(Runtime& rt, const HeadlessOptions& o) {
    constexpr float kDt = 1.f / 60.f;
    std::optional<InputScript> script;
    if (!o.inputPath.empty()) {
        std::string err;
        script = InputScript::load(o.inputPath, &err);
        if (!script) {
            log::error("Bad input script: " + err);
            return 2;
        }
    }
    if (!rt.start(o.scene)) {
        log::error("Cannot start: scene '" + o.scene + "' did not load");
        return 2;
    }
    long maxFrames = 600;  // 10 s unless told otherwise
    // A frame count wins over seconds. A part frame is rounded up, so 0.51 s gives 31.
    if (o.frames)
        maxFrames = *o.frames;
    else if (o.seconds)
        maxFrames = static_cast<long>(std::ceil(*o.seconds / kDt - 1e-9));
    Engine& e = rt.engine();
    log::info("Headless run of '" + o.scene + "' started");
    long f = 0;
    for (; f < maxFrames && !e.quitRequested(); ++f) {
        if (script) script->apply(e, static_cast<double>(f) * kDt);
        // The script itself may ask to quit; that frame is then neither run nor counted.
        if (e.quitRequested()) break;
        rt.frame(kDt);
        if (o.afterFrame) o.afterFrame(e);
    }
    const Scene* s = e.activeScene();
    log::info("Headless run ended after " + std::to_string(f) + " frames in scene '" + (s ? s->name() : "") +
              "'");
    rt.shutdown();
    return 0;
}

}  // namespace engine
