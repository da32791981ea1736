/*
 * Builds game objects, attaches and removes their components, and works out whether an object is
 * active. An object is active when its own switch is on, its parent is active and it is not about
 * to be destroyed; refreshActive turns that result into awake, onEnable and onDisable calls and
 * passes it down to the children. setActive changes the switch and starts that walk, while attach
 * runs the same hooks for a component that joins an object already active in a live scene.
 * Behaviours whose start is still due are queued in the scene's pendingStarts.
 */
#include "engine/core/game_object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/scene.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name)
    : scene_(scene), name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() {
    // Components go in reverse order of attachment; each unregisters itself from the scene lists.
    while (!components_.empty()) components_.pop_back();
}

Component& GameObject::attach(std::unique_ptr<Component> c, std::uint8_t hooks) {
    // Taken before the move below: moving the unique_ptr leaves the component where it is, so ref
    // stays valid.
    Component& ref = *c;
    ref.setOwner(this);
    if (auto* b = dynamic_cast<Behaviour*>(&ref)) {
        b->hooks = hooks;
        scene_->registerBehaviour(b);
    }
    components_.push_back(std::move(c));
    // In a scene that is not live, or on an inactive object, no hook runs here; awakeDone stays
    // false and refreshActive can run awake later.
    if (scene_->live() && activeInHierarchy_) {
        Engine& e = scene_->engine();
        e.guarded("awake", &ref, [&] { ref.awake(); });
        ref.awakeDone = true;
        if (ref.enabled()) e.guarded("onEnable", &ref, [&] { ref.onEnable(); });
        if (auto* b = dynamic_cast<Behaviour*>(&ref)) scene_->pendingStarts().push_back(b);
    }
    return ref;
}

// Erasing the entry destroys the component, so c dangles afterwards. A pointer this object does
// not own is ignored.
void GameObject::removeComponent(Component* c) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == c; });
    if (it != components_.end()) components_.erase(it);
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    activeSelf_ = on;
    if (scene_->live()) {
        Trace& t = scene_->engine().trace();
        if (t.enabled()) t.emit("object.active", {{"name", name_}, {"active", on}});
    }
    // A root has no parent and counts as having an active one. Under an inactive parent,
    // setActive(true) only records the switch: the result stays false and no hook runs.
    Transform* p = transform_.parent();
    refreshActive(p ? p->gameObject().activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
    const bool now = activeSelf_ && parentActive && !destroyPending_;
    // Children depend on this object only through activeInHierarchy_, so an unchanged result ends
    // the walk for the whole subtree.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (scene_->live()) {
        Engine& e = scene_->engine();
        if (now) {
            awoken_ = true;
            for (std::size_t i = 0; i < components_.size(); ++i) {
                Component* c = components_[i].get();
                if (!c->awakeDone) {
                    // Set before the call, so an awake that switches the object off and on again
                    // is not entered a second time.
                    c->awakeDone = true;
                    e.guarded("awake", c, [&] { c->awake(); });
                }
                // The nested refreshActive has already run the disabling side and told the
                // children, so going on would enable components of an inactive object.
                if (!activeInHierarchy_) return;  // awake switched the object off again
                if (c->enabled()) e.guarded("onEnable", c, [&] { c->onEnable(); });
                if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->started)
                    scene_->pendingStarts().push_back(b);
            }
        } else {
            for (auto& cp : components_) {
                Component* c = cp.get();
                // A component that never had awake gets no onDisable. Routines below are stopped
                // even on a disabled behaviour.
                if (c->enabled() && c->awakeDone) e.guarded("onDisable", c, [&] { c->onDisable(); });
                if (auto* b = dynamic_cast<Behaviour*>(c)) b->stopAllRoutines();
            }
        }
    }
    // Children follow (a copy: hooks may re-parent).
    const std::vector<Transform*> kids = transform_.children();
    // Reads the field again for each child, since a child's hooks can change this object's state
    // during the loop.
    for (Transform* ch : kids) ch->gameObject().refreshActive(activeInHierarchy_);
}

}  // namespace engine
