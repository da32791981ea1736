#include "engine/core/registry.h"
#include "game/register.h"

namespace game {

void registerShell([[maybe_unused]] engine::Registry& reg) {}

}  // namespace game
