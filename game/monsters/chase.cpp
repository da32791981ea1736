/*
 * Steers monsters by handing their navigation agent a fresh destination each frame, so a moving
 * goal is followed without any change detection. The hiding spots never address a monster
 * directly: trigger callbacks record whether the player is inside, the spot's update() publishes
 * the opposite as the shared `hiding` flag, and each AI_system3 reads that flag to choose its
 * goal.
 */
#include "game/monsters/chase.h"

#include "engine/core/registry.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "game/common/zone.h"
#include "game/monsters/camera_effects.h"

namespace game {

namespace {
void headFor(const engine::Ref<engine::NavMeshAgent>& agent, const engine::Ref<engine::GameObject>& goal) {
    agent->setDestination(goal->transform().position());
}
}  // namespace

void AI_Script::describe(engine::Describe& d) {
    d.field("target", &AI_Script::target);
}
void AI_Script::start() {
    agent = own<engine::NavMeshAgent>(*this);
}
void AI_Script::update() {
    headFor(agent, target);
}

void AI_system3::describe(engine::Describe& d) {
    d.field("target", &AI_system3::target).field("waypointer", &AI_system3::waypointer);
}
void AI_system3::start() {
    agent = own<engine::NavMeshAgent>(*this);
}
void AI_system3::update() {
    headFor(agent, hiding ? target : waypointer);
}

void Hiding_System3::describe(engine::Describe& d) {
    d.field("cube", &Hiding_System3::cube).field("trigger", &Hiding_System3::trigger);
}
void Hiding_System3::start() {
    cube->setActive(true);
    trigger = false;
}
void Hiding_System3::onTriggerEnter(engine::Collider& other) {
    if (isPlayer(other)) trigger = true;
}
void Hiding_System3::onTriggerExit(engine::Collider& other) {
    if (isPlayer(other)) trigger = false;
}
void Hiding_System3::update() {
    // The switch of `cube` comes first: a spot without one never writes the flag.
    cube->setActive(!trigger);
    // Published every frame, not just on entry and exit, so a value left over from an earlier
    // scene is replaced at a spot's first update.
    AI_system3::hiding = !trigger;
}

void AI_systemForSkull::describe(engine::Describe& d) {
    d.field("agent", &AI_systemForSkull::agent)
        .field("target_cube", &AI_systemForSkull::target_cube)
        .field("target_play", &AI_systemForSkull::target_play);
}
void AI_systemForSkull::start() {
    // Replaces any agent the scene bound to the field with the one on this object.
    agent = own<engine::NavMeshAgent>(*this);
}
void AI_systemForSkull::update() {
    if (play) headFor(agent, target_play);
    // Tested last so that `target_cube` wins if both flags are set: the second destination
    // replaces the first.
    if (cube) headFor(agent, target_cube);
}
void AI_systemForSkull::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().tag() == "cube") {
        cube = true;
        play = false;
    }
}

}  // namespace game
