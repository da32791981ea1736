/*
 * Turns held input inside the zone into a pickup by deactivating the hint and key objects.
 */
#include "game/world/key.h"

#include "engine/core/registry.h"

namespace game {

void KEY::describe(engine::Describe& d) {
    d.field("Key", &KEY::Key).field("Text", &KEY::Text);
}

void KEY::update() {
    if (acts(inputs::E.held())) {
        Text->setActive(false);
        Key->setActive(false);
    }
}

}  // namespace game
