/*
 * Drives a door with two opposite states from a trigger zone and two keys. The collider events set
 * `activateTrigger` and the hints; `update` reads that flag, switches the state on a key, fires
 * the animator and then offers the action that fits the new state. `start` has to come first,
 * because it fetches the animator that `doorController` uses.
 */
#include "game/world/door_open_and_close.h"

#include "engine/anim/animator.h"
#include "engine/core/registry.h"
#include "game/common/named_input.h"
#include "game/common/zone.h"

namespace game {

void doorOpenandClose::describe(engine::Describe& d) {
    d.field("T_ActivatedOpen", &doorOpenandClose::T_ActivatedOpen)
        .field("T_ActivatedClose", &doorOpenandClose::T_ActivatedClose)
        .field("activateTrigger", &doorOpenandClose::activateTrigger)
        .field("textO", &doorOpenandClose::textO)
        .field("textC", &doorOpenandClose::textC)
        .field("doorOpenSound", &doorOpenandClose::doorOpenSound)
        .field("doorCloseSound", &doorOpenandClose::doorCloseSound);
}

void doorOpenandClose::start() {
    textC->setActive(false);
    textO->setActive(false);
    // Overwrites the values the editor may have given these two fields.
    T_ActivatedOpen = true;
    T_ActivatedClose = false;
    animator = gameObject().getComponent<engine::Animator>();
    doorOpen = false;
    doorOpenSound->setActive(false);
    doorCloseSound->setActive(false);
}

void doorOpenandClose::onTriggerEnter(engine::Collider& other) {
    if (!objectTagIsPlayer(other)) return;
    activateTrigger = true;
    // From `start` on the two flags are opposite, so one hint at most is shown here.
    if (T_ActivatedOpen) textO->setActive(true);
    if (T_ActivatedClose) textC->setActive(true);
}

void doorOpenandClose::onTriggerExit(engine::Collider&) {
    textO->setActive(false);
    textC->setActive(false);
    activateTrigger = false;
}

void doorOpenandClose::update() {
    if (T_ActivatedOpen) T_ActivatedClose = false;  // the open-able state wins
    // E is tested first, so a frame with both keys down takes only this branch.
    if (activateTrigger && inputs::KeyE.pressed().fired(input())) {
        textO->setActive(false);
        textC->setActive(false);
        T_ActivatedOpen = false;
        T_ActivatedClose = true;
        textC->setActive(true);
        doorOpen = true;
        doorOpenSound->setActive(true);
        // Since a sound plays by being switched on, the other one is switched off here to be ready
        // for its next turn.
        doorCloseSound->setActive(false);
        doorController("Open");
    } else if (T_ActivatedClose && activateTrigger && inputs::KeyF.held().fired(input())) {
        // Leaving the close-able state at once keeps a held F from running this branch again in
        // the next frame.
        T_ActivatedOpen = true;
        T_ActivatedClose = false;
        textO->setActive(true);
        textC->setActive(false);
        doorCloseSound->setActive(true);
        doorOpenSound->setActive(false);
        // The "Close" trigger is sent only to a door that an earlier "Open" left open.
        if (doorOpen) {
            doorOpen = false;
            doorController("Close");
        }
    }
    // The action button opens the closed door with key E and closes the open one with key F.
    if (!activateTrigger)
        offerAction(*this, std::nullopt);
    else if (T_ActivatedClose)
        offerAction(*this, ZoneAction{inputs::KeyF.held(), "action.close"});
    else
        offerAction(*this, ZoneAction{inputs::KeyE.pressed(), "action.open"});
}

void doorOpenandClose::onDisable() {
    offerAction(*this, std::nullopt);
}
void doorOpenandClose::onDestroy() {
    offerAction(*this, std::nullopt);
}

void doorOpenandClose::doorController(const std::string& direction) {
    animator->setTrigger(direction);
}

}  // namespace game
