#pragma once
// The one list of every behaviour class of the game, registered by its name.
namespace engine {
class Registry;
}

namespace game {
void registerGameTypes(engine::Registry& reg);

// One list per subsystem, each in game/<subsystem>/register_<subsystem>.cpp.
void registerCommon(engine::Registry& reg);
void registerPlayer(engine::Registry& reg);
void registerSceneFlow(engine::Registry& reg);
void registerShell(engine::Registry& reg);
void registerStory(engine::Registry& reg);
void registerMonsters(engine::Registry& reg);
void registerLookBack(engine::Registry& reg);
void registerCombat(engine::Registry& reg);
void registerWorld(engine::Registry& reg);
}  // namespace game
