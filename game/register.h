#pragma once
// The one list of every behaviour class of the game, registered by its name.
namespace engine {
class Registry;
}

namespace game {
void registerGameTypes(engine::Registry& reg);
}
