#include "engine/core/registry.h"
#include "game/monsters/look_back.h"
#include "game/register.h"

namespace game {

// The forced look-back events.
void registerLookBack(engine::Registry& reg) {
    reg.add<PlayerStop>("PlayerStop");
    reg.add<Trigger_statue>("Trigger_statue");
}

}  // namespace game
