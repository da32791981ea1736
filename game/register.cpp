#include "game/register.h"

#include "engine/core/registry.h"

namespace game {

void registerGameTypes([[maybe_unused]] engine::Registry& reg) {
    // Each subsystem adds its classes here, in one explicit list per subsystem.
}

}  // namespace game
