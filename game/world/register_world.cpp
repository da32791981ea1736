#include "engine/core/registry.h"
#include "game/register.h"

namespace game {

void registerWorld([[maybe_unused]] engine::Registry& reg) {}

}  // namespace game
