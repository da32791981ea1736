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
    /// Components are owned and destroyed by their GameObject.
    ~Component() override = default;
    /// The owning object; only valid once placed on one (see hasOwner).
    GameObject& gameObject() const { return *owner_; }
    /// The owning object's transform.
    Transform& transform() const { return owner_->transform(); }
    /// The owning object's scene.
    Scene& scene() const { return owner_->scene(); }
    /// The engine of the owning object's scene.
    Engine& engine() const;
    /// The registered type of this component (null for types never registered).
    const TypeInfo* typeInfo() const;
    /// Sets the registered type (Registry::make does); nullptr makes typeInfo() look it up again.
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
    /// When the component stops being active and enabled (only after awake), and before onDestroy.
    virtual void onDisable() {}
    /// When the component or its object is destroyed, if it had awake.
    virtual void onDestroy() {}

    // Engine internals.
    void setOwner(GameObject* o) { owner_ = o; }
    /// False for a component made (Registry::make) but never placed on an object.
    bool hasOwner() const { return owner_ != nullptr; }
    /// Whether awake has run.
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
    /// Stops the routines it owns and leaves the scene's hook lists.
    ~Behaviour() override;

    /// Once, at the start of the first frame in which it is active and enabled, before any update.
    virtual void start() {}
    /// Every frame while active and enabled, after the physics steps.
    virtual void update() {}
    /// Every frame after every behaviour's update.
    virtual void lateUpdate() {}
    /// Every physics step (Time::fixedDeltaTime scaled seconds), before the world steps.
    virtual void fixedUpdate() {}
    /// A collider began to overlap a trigger: sent to both objects with the other collider.
    virtual void onTriggerEnter(Collider&) {}
    /// A collider stopped overlapping a trigger (see collider.h for when none is sent).
    virtual void onTriggerExit(Collider&) {}
    /// The character controller on this object touched a collider while moving.
    virtual void onControllerColliderHit(const ControllerHit&) {}
    /// Called twice a frame: once for layout, once for repaint (see the GUI module).
    virtual void onGUI() {}
    /// The application went to the background (true) or came back (false); see Engine::appEvent.
    virtual void onApplicationPause(bool /*paused*/) {}
    /// The phone's back key went down.
    virtual void onBackKey() {}

    /// Starts a routine owned by this behaviour: it runs up to its first wait inside this call.
    RoutineHandle startRoutine(Routine r);
    /// Stops `h`; nothing when it has ended already.
    void stopRoutine(RoutineHandle h);
    /// Stops every routine this behaviour started.
    void stopAllRoutines();

    // Convenience access to the engine's services.
    /// The engine's input layer.
    Input& input() const;
    /// The engine's clock (scaled and unscaled times, seconds).
    const Time& time() const;
    /// The engine's scene manager.
    SceneManager& scenes() const;

    // Engine internals.
    /// Whether start has run.
    bool started = false;
    /// The HookBits the class overrides (set when attached).
    std::uint8_t hooks = HookAll;
    /// Its place in the scene's update, fixedUpdate, lateUpdate and onGUI lists (UINT32_MAX: none).
    std::uint32_t hookIndex[4] = {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX};
    /// Scheduler slots of the routines it owns.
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
