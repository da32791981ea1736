/*
 * Emits story events tagged with the script's object name; the name is looked up only while
 * tracing is enabled.
 */
#include "game/common/sequencer.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace game {

void traceStory(const engine::Component& script, const char* ev) {
    engine::Trace& t = script.engine().trace();
    if (t.enabled()) t.emit(ev, {{"object", script.gameObject().name()}});
}

}  // namespace game
