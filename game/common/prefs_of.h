#pragma once
// The preferences store a behaviour reads and writes, or a MissingReference when the runtime has none
// (the behaviour's step is then skipped and logged like any other missing reference).

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"

namespace game {

inline engine::Prefs& prefsOf(const engine::Component& c) {
    engine::Prefs* p = c.engine().service<engine::Prefs>();
    if (!p) throw engine::MissingReference("the preferences store is not available");
    return *p;
}

}  // namespace game
