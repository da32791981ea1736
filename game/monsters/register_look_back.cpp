#include "engine/core/registry.h"
#include "game/register.h"

namespace game {

// The forced look-back events.
void registerLookBack(engine::Registry& reg) { (void)reg; }

}  // namespace game
