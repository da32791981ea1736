#pragma once
// The game's only persisted state: an object's pose in the preferences store.
//   saveload  - records its object's position and rotation every frame under six shared keys and puts
//               the object back there when a scene with it starts (so the pose carries across scenes
//               and runs).
//   saveload2 - a checkpoint: keeps the player's position of the last frame and writes it to three
//               other keys when anything enters its trigger volume; a scene with it starts the player
//               at the stored position.

#include "engine/core/component.h"
#include "engine/core/registry.h"

namespace game {

class saveload : public engine::Behaviour {
public:
    float thisCharactersXposition = 0;
    float thisCharactersYposition = 0;
    float thisCharactersZposition = 0;
    float thisCharactersXrotation = 0;
    float thisCharactersYrotation = 0;
    float thisCharactersZrotation = 0;

    static void describe(engine::Describe& d);
    void awake() override;
    void start() override;
    void update() override;
};

class saveload2 : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> thePlayer;
    float xPos = 0;
    float yPos = 0;
    float zPos = 0;

    static void describe(engine::Describe& d);
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
