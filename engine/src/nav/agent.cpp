/*
 * Connects the agent component to the navigation world that moves it. Enabling registers it and
 * marks its object as driven for physics; disabling undoes both. While unregistered, agent is
 * null: queries then give neutral answers, and setters just store their value for later.
 */
#include "engine/core/registry.h"
#include "engine/physics/physics_world.h"
#include "world.h"

namespace engine {

NavMeshAgent::~NavMeshAgent() {
    // Unregisters here too, so the world keeps no pointer to a destroyed component.
    if (agent) agent->world->remove(*this);
}

void NavMeshAgent::onEnable() {
    if (agent) return;
    if (auto* n = engine().service<NavMesh>()) n->impl().add(*this);
    // The object's colliders are moved by this agent: triggers treat them as moving ones.
    if (auto* p = engine().service<PhysicsWorld>()) p->setDriven(gameObject(), true);
}

void NavMeshAgent::onDisable() {
    if (!agent) return;
    agent->world->remove(*this);
    if (auto* p = engine().service<PhysicsWorld>()) p->setDriven(gameObject(), false);
}

void NavMeshAgent::onDestroy() {
    onDisable();
}

bool NavMeshAgent::setDestination(const Vec3& target) {
    if (!agent) return false;
    const bool ok = agent->world->setDestination(*agent, target);
    // Logged only for an agent that has no place on a mesh; a placed agent whose target is refused
    // just gets false.
    if (!ok && agent->idx < 0)
        log::errorOnce("nav.dest." + gameObject().name(), "setDestination on '" + gameObject().name() +
                                                              "': the agent is not on a navigation mesh");
    return ok;
}

Vec3 NavMeshAgent::destination() const {
    // Without a destination, the agent's own position is the answer.
    if (!agent || !agent->hasDest) return transform().position();
    // The target is used once it has a polygon reference; until then the point as it was asked for
    // is returned.
    return agent->targetRef ? agent->target : agent->asked;
}

float NavMeshAgent::remainingDistance() const {
    return agent ? agent->world->remaining(*agent) : 0.f;
}
bool NavMeshAgent::hasPath() const {
    return agent && agent->hasDest && agent->targetRef && !agent->arrived;
}
bool NavMeshAgent::warp(const Vec3& position) {
    return agent && agent->world->warp(*agent, position);
}
Vec3 NavMeshAgent::velocity() const {
    return agent ? agent->world->velocity(*agent) : Vec3(0.f);
}
bool NavMeshAgent::isOnNavMesh() const {
    return agent && agent->idx >= 0;
}

void NavMeshAgent::setStopped(bool stopped) {
    // An unchanged value never reaches the world.
    if (stopped == isStopped_) return;
    isStopped_ = stopped;
    if (agent) agent->world->stop(*agent, stopped);
}

void NavMeshAgent::setSpeed(float s) {
    speed_ = s;
    if (agent) agent->world->params(*agent);
}

void NavMeshAgent::setAcceleration(float a) {
    acceleration_ = a;
    if (agent) agent->world->params(*agent);
}

void NavMeshAgent::describe(Describe& d) {
    d.field("speed", &NavMeshAgent::speed_)
        .field("angularSpeed", &NavMeshAgent::angularSpeed_)
        .field("acceleration", &NavMeshAgent::acceleration_)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
        .field("radius", &NavMeshAgent::radius_)
        .field("height", &NavMeshAgent::height_)
        .field("baseOffset", &NavMeshAgent::baseOffset_)
        .field("isStopped", &NavMeshAgent::isStopped_);
}

}  // namespace engine
