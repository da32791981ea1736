/*
 * Fills one registry by handing it to the subsystem lists in turn, registerCommon() first and
 * registerWorld() last.
 */
#include "game/register.h"

#include "engine/core/registry.h"

namespace game {

void registerGameTypes(engine::Registry& reg) {
    registerCommon(reg);
    registerPlayer(reg);
    registerSceneFlow(reg);
    registerShell(reg);
    registerStory(reg);
    registerMonsters(reg);
    registerCombat(reg);
    registerWorld(reg);
}

}  // namespace game
