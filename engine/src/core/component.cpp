/*
 * Switches components on and off and links behaviours to the routines and services of their
 * engine, which they reach through the owning object and its scene. setEnabled() runs awake and
 * onEnable at once, but leaves start to the scene's pending list, which the engine empties in its
 * frame.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"

namespace engine {

Engine& Component::engine() const {
    return owner_->scene().engine();
}

const TypeInfo* Component::typeInfo() const {
    // Cached after the first successful lookup; without a registry it is tried again on the next
    // call.
    if (!type_)
        if (Registry* r = engine().registry()) type_ = r->typeOf(*this);
    return type_;
}

const char* Component::typeName() const {
    const TypeInfo* t = typeInfo();
    return t ? t->name.c_str() : "Component";
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Outside an active object in a live scene only the flag changes, and no hook runs here.
    if (!owner_ || !owner_->activeInHierarchy() || !owner_->scene().live()) return;
    Engine& e = engine();
    if (e.trace().enabled())
        e.trace().emit("component.enabled",
                       {{"name", owner_->name()}, {"type", typeName()}, {"enabled", on}});
    if (on) {
        if (!awakeDone) {
            // Set before the call, so an awake() that toggles its own component is not entered
            // twice.
            awakeDone = true;
            e.guarded("awake", this, [&] { awake(); });
        }
        e.guarded("onEnable", this, [&] { onEnable(); });
        if (auto* b = dynamic_cast<Behaviour*>(this); b && !b->started)
            owner_->scene().pendingStarts().push_back(b);
    } else if (awakeDone) {
        e.guarded("onDisable", this, [&] { onDisable(); });
    }
}

Behaviour::~Behaviour() {
    if (!hasOwner()) return;  // never placed on an object: no scene knows it
    // Routines and scene lists hold this behaviour by pointer, so both must let go before its
    // memory does.
    if (!routineSlots.empty()) gameObject().scene().engine().routines().stopOwnedBy(this);
    gameObject().scene().unregisterBehaviour(this);
}

RoutineHandle Behaviour::startRoutine(Routine r) {
    return engine().routines().start(std::move(r), this);
}
void Behaviour::stopRoutine(RoutineHandle h) {
    engine().routines().stop(h);
}
void Behaviour::stopAllRoutines() {
    if (!routineSlots.empty()) engine().routines().stopOwnedBy(this);
}

Input& Behaviour::input() const {
    return engine().input();
}
const Time& Behaviour::time() const {
    return engine().time();
}
SceneManager& Behaviour::scenes() const {
    return engine().scenes();
}

}  // namespace engine
