#pragma once
// Chase and hide: monsters walk the navigation mesh toward a goal re-issued every frame, and hiding
// spots tell every hiding-aware monster, through one process-wide flag, whether the player is out in
// the open. Killing on contact belongs to the attack components on the same monster.
//
//   { "type": "AI_system3", "target": "@player", "waypointer": "@den" }   // beside a NavMeshAgent
//   { "type": "Hiding_System3", "cube": "@cupboardDoor" }                 // beside a trigger volume

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/common/shared_statics.h"

namespace engine {
class Collider;
class Describe;
class NavMeshAgent;
class Transform;
}  // namespace engine

namespace game {

/// Heads for `target` every frame.
class AI_Script final : public engine::Behaviour {
public:
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;

    /// The goal (an object; its transform's world position is the destination).
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::NavMeshAgent> agent;
};

/// Heads for `target` while `hiding` is true (the player is out in the open) and for `waypointer`
/// while it is false (the player is inside a hiding spot). `hiding` is shared by every agent and spot
/// and outlives scene switches.
class AI_system3 final : public engine::Behaviour, public HidingFlag {
public:
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;

    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> waypointer;
    engine::Ref<engine::NavMeshAgent> agent;
};

/// A trigger volume the player hides in: writes `AI_system3::hiding` and switches `cube` every frame.
class Hiding_System3 final : public engine::Behaviour {
public:
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    /// Active while the player is outside the spot, inactive while inside.
    engine::Ref<engine::GameObject> cube;
    /// The player is inside the volume.
    bool trigger = false;
};

/// Stands still until it touches an object tagged "cube", then heads for `target_cube` for good.
class AI_systemForSkull final : public engine::Behaviour {
public:
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;

    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::GameObject> target_cube;
    engine::Ref<engine::GameObject> target_play;
    bool cube = false;
    bool play = false;
};

}  // namespace game
