/*
 * Restarts the audio source on its own object whenever it has fallen silent while the capsule is
 * grounded and moving fast enough, reading the controller cached in start().
 */
#include "game/player/footstep.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/registry.h"
#include "engine/physics/character_controller.h"

namespace game {

void footstep::start() {
    cc = gameObject().getComponent<engine::CharacterController>();
}

void footstep::update() {
    if (!cc->isGrounded() || glm::length(cc->velocity()) <= kMinSpeed) return;
    auto* source = gameObject().getComponent<engine::AudioSource>();
    if (!source) throw engine::MissingReference("footstep: no AudioSource on '" + gameObject().name() + "'");
    // A clip that is still playing is left alone, so it is not restarted every frame.
    if (!source->isPlaying()) source->play();
}

void footstep::describe(engine::Describe& d) {
    d.field("cc", &footstep::cc);
}

}  // namespace game
