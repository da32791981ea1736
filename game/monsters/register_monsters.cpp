#include "engine/core/registry.h"
#include "game/register.h"

namespace game {

void registerMonsters([[maybe_unused]] engine::Registry& reg) {}

}  // namespace game
