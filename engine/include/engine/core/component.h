#pragma once
// Components and behaviours. A behaviour has `enabled` and the lifecycle hooks the engine calls; every
// hook is empty by default. Game scripts derive from Behaviour.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace engine {

class Collider;        // physics
struct ControllerHit;  // physics
class Engine;
class Input;
struct Time;
class SceneManager;
class TypeInfo;

class Component : public Object {
public:
    ~Component() override = default;
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    Scene& scene() const { return owner_->scene(); }
    Engine& engine() const;
    /// The registered type of this component (null for types never registered).
    const TypeInfo* typeInfo() const;
    void setTypeInfo(const TypeInfo* t) { type_ = t; }
    /// The registered type name, or "Component" for types never registered.
    const char* typeName() const;

    /// Colliders, renderers and behaviours can be switched off on their own.
    bool enabled() const { return enabled_; }
    /// Switching off calls onDisable (when it was active); a behaviour's routines keep running.
    void setEnabled(bool on);
    /// Active in the hierarchy and enabled.
    bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy(); }

    /// Called by the engine when the owner becomes active for the first time.
    virtual void awake() {}
    /// Every time the component becomes active and enabled.
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

    // Engine internals.
    void setOwner(GameObject* o) { owner_ = o; }
    /// False for a component made (Registry::make) but never placed on an object.
    bool hasOwner() const { return owner_ != nullptr; }
    bool awakeDone = false;

private:
    GameObject* owner_ = nullptr;
    mutable const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
};

/// Which hooks a behaviour class overrides; the frame loop only visits those, and physics only tells
/// those of trigger and controller contacts.
enum HookBits : std::uint8_t {
    HookUpdate = 1,
    HookFixedUpdate = 2,
    HookLateUpdate = 4,
    HookGui = 8,
    HookTrigger = 16,  // onTriggerEnter or onTriggerExit
    HookControllerHit = 32,
    HookAll = 63
};

/// A scripted component: per-frame and per-physics-step hooks, trigger and controller callbacks, the
/// GUI hook, and timed routines it owns.
class Behaviour : public Component {
public:
    ~Behaviour() override;

    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onControllerColliderHit(const ControllerHit&) {}
    /// Called twice a frame: once for layout, once for repaint (see the GUI module).
    virtual void onGUI() {}
    /// The application went to the background (true) or came back (false); see Engine::appEvent.
    virtual void onApplicationPause(bool /*paused*/) {}
    /// The phone's back key went down.
    virtual void onBackKey() {}

    /// Starts a routine owned by this behaviour: it runs up to its first wait inside this call.
    RoutineHandle startRoutine(Routine r);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();

    // Convenience access to the engine's services.
    Input& input() const;
    const Time& time() const;
    SceneManager& scenes() const;

    // Engine internals.
    bool started = false;
    std::uint8_t hooks = HookAll;
    std::uint32_t hookIndex[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    std::vector<std::uint32_t> routineSlots;
};

/// The hooks class T overrides (an override anywhere between Behaviour and T counts).
template <class T>
constexpr std::uint8_t hookBitsOf() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return 0;
    } else {
        std::uint8_t m = 0;
        if constexpr (!std::is_same_v<decltype(&T::update), void (Behaviour::*)()>) m |= HookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), void (Behaviour::*)()>) m |= HookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::lateUpdate), void (Behaviour::*)()>) m |= HookLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::onGUI), void (Behaviour::*)()>) m |= HookGui;
        if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), void (Behaviour::*)(Collider&)> ||
                      !std::is_same_v<decltype(&T::onTriggerExit), void (Behaviour::*)(Collider&)>)
            m |= HookTrigger;
        if constexpr (!std::is_same_v<decltype(&T::onControllerColliderHit),
                                      void (Behaviour::*)(const ControllerHit&)>)
            m |= HookControllerHit;
        return m;
    }
}

}  // namespace engine
