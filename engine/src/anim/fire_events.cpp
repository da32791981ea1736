/*
 * Works out which clip events a step of the clock has passed and delivers them to an object's
 * components. dueEvents cuts the step into windows of clip time, one per lap for a looping clip,
 * and collects pointers to the clip's events, so the clip must outlive their use. fireEvent takes
 * one such event, counts the components that have its operation, and sends the message or logs an
 * error when there are none.
 */
#include "fire_events.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"

namespace engine::anim_detail {

void dueEvents(const AnimClip& c, WrapMode mode, double from, double to, bool fresh,
               std::vector<const ClipEvent*>& out) {
    if (c.events.empty()) return;
    const double len = c.length;
    // A loop of length 0 is handled here too, because the lap arithmetic divides by len. Both ends
    // are capped at len, so once the clock is past the end the window is empty and, unless fresh,
    // nothing fires again.
    if (mode != WrapMode::Loop || len <= 0) {
        const double lo = std::min(from, len), hi = std::min(to, len);
        if (fresh || hi > lo) eventsBetween(c, float(lo), float(hi), fresh, out);
        return;
    }
    // A looping clip: one window per lap passed, at most a bounded number of laps in one step.
    const double lapA = std::floor(from / len), lapB = std::floor(to / len);
    // With len 2, a step from 1.5 to 4.5 covers laps 0 to 2 with the windows 1.5 to 2, 0 to 2 and
    // 0 to 0.5. A longer jump keeps only the last 17 laps.
    const double first = std::max(lapA, lapB - 16);
    for (double lap = first; lap <= lapB; lap += 1) {
        const bool startLap = lap == lapA;
        const double lo = startLap ? from - lap * len : 0;
        const double hi = lap == lapB ? to - lap * len : len;
        // Later laps include their start at 0. The first excludes its start unless fresh, because
        // the previous step already covered that moment.
        const bool includeFrom = startLap ? fresh : true;
        if (hi > lo || includeFrom) eventsBetween(c, float(lo), float(hi), includeFrom, out);
    }
}

void fireEvent(GameObject& o, const AnimClip& c, const ClipEvent& e) {
    Engine& eng = o.scene().engine();
    Registry* reg = eng.registry();
    // Counted first so the trace shows the event before whatever its operation does.
    int n = 0;
    // Without a registry n stays 0, and the return below comes before reg is used.
    if (reg)
        for (auto& comp : o.components())
            if (const TypeInfo* t = reg->typeOf(*comp); t && t->op(e.function)) ++n;
    Trace& t = eng.trace();
    if (t.enabled())
        t.emit("clip.event",
               {{"object", o.name()}, {"clip", c.name}, {"function", e.function}, {"receivers", n}});
    if (n == 0) {
        const std::string what = "Animation event '" + e.function + "' of clip '" + c.name + "' on '" +
                                 o.name() +
                                 "' has no receiver (no component of the object has that operation)";
        log::errorOnce(what, what);
        return;
    }
    reg->sendMessage(o, e.function, e.arg);
}

}  // namespace engine::anim_detail
