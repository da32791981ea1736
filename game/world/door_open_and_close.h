#pragma once
// The one door that closes on request: key E opens it, key F (held) closes it again. It alternates
// between its open-able state (T_ActivatedOpen) and its close-able state (T_ActivatedClose), starting
// open-able; the hints textO/textC say which, and the sound objects play by being switched on.

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
class Collider;
class Describe;
}  // namespace engine

namespace game {

class doorOpenandClose final : public engine::Behaviour {
public:
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;
    /// Entering tests the player tag; leaving reacts to any collider.
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
    /// Switched off or gone: the action button is no longer offered the door.
    void onDisable() override;
    void onDestroy() override;
    /// Sets the animator trigger named `direction` ("Open" or "Close").
    void doorController(const std::string& direction);

    bool T_ActivatedOpen = true;
    bool T_ActivatedClose = false;
    bool activateTrigger = false;
    engine::Ref<engine::GameObject> textO;
    engine::Ref<engine::GameObject> textC;
    engine::Ref<engine::GameObject> doorOpenSound;
    engine::Ref<engine::GameObject> doorCloseSound;

    bool isDoorOpen() const { return doorOpen; }

private:
    engine::Ref<engine::Animator> animator;
    bool doorOpen = false;
};

}  // namespace game
