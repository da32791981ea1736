#include "engine/core/registry.h"
#include "game/register.h"

namespace game {

void registerSceneFlow([[maybe_unused]] engine::Registry& reg) {}

}  // namespace game
