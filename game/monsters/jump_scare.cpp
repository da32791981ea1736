/*
 * Runs a scare as a relay between two components that find each other by type in start(). The
 * player's entry activates the monster and sets its run flags; enemy::update() turns those into
 * animator bools and, once the player is near, swaps them for the vanishing ones. Reaching the
 * "dissapear" state starts the countdown kept in JumpScare, and when that runs out the monster
 * restores the milder view effects and destroys itself.
 */
#include "game/monsters/jump_scare.h"

#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/render/components.h"
#include "game/common/zone.h"
#include "game/monsters/camera_effects.h"

namespace game {

namespace {
constexpr float kStopDistance = 10.f;
// Counted from the player's entry and independent of `timer`, which starts only with the vanishing
// animation.
constexpr double kTheMonsterLife = 2.5;
}  // namespace

// --- enemy ---

void enemy::describe(engine::Describe& d) {
    d.field("player", &enemy::player)
        .field("animator", &enemy::animator)
        .field("monsterAttack", &enemy::monsterAttack)
        .field("monsterDead", &enemy::monsterDead)
        .field("blur", &enemy::blur)
        .field("screamSound", &enemy::screamSound)
        .field("footstepsSound", &enemy::footstepsSound)
        .field("chaseSound", &enemy::chaseSound)
        .field("thetrigger", &enemy::thetrigger)
        .op("PlayFootstepsSound", &enemy::PlayFootstepsSound);
}

void enemy::measure() {
    currentD = glm::distance(transform().position(), player->transform().position());
}

void enemy::start() {
    script = scene().findComponent<JumpScare>();
    audio = own<engine::AudioSource>(*this);
    agent = own<engine::NavMeshAgent>(*this);
    blur = playerCameraEffect<engine::render::MotionBlur>(*this);
    vignette = playerCameraEffect<engine::render::Vignette>(*this);
    measure();
    vignette->intensity = 0.5f;
}

void enemy::update() {
    measure();
    if (player) agent->setDestination(player->transform().position());
    if (monsterAttack) {
        animator->setBool("run", true);
        animator->setBool("dis", false);
        audio->playOneShot(chaseSound, 0.2f);
    }
    if (monsterDead) {
        animator->setBool("run", false);
        animator->setBool("dis", true);
    }
    // Must follow the chase order above, since aiming the agent at its own position replaces the
    // destination just set and halts it. The flags changed here were already tested this frame, so
    // at a distance of 9.9 the agent stops now but the animator bools switch in the next update.
    if (currentD < kStopDistance) {
        agent->setDestination(transform().position());
        monsterAttack = false;
        monsterDead = true;
        blur->blurAmount = 0.8f;
        vignette->intensity = 0.803f;
    }
    if (agent->stoppingDistance() == 1.5f) {
        monsterAttack = false;
        monsterDead = true;
    }
    if (animator->currentStateName() == "dissapear") {
        audio->playOneShot(screamSound, 0.07f);
        script->timeron = true;
        engine::log::info("anim has been played");
    }
    if (script->timer <= 0) {
        blur->blurAmount = 0.4f;
        vignette->intensity = 0.5f;
        engine::log::info("timer = 0");
        scene().destroy(gameObject());
        if (engine::GameObject* t = thetrigger.get()) scene().destroy(*t);
    }
}

void enemy::PlayFootstepsSound() {
    // An empty list plays nothing rather than reading past its end.
    if (footstepsSound.empty()) return;
    // Both bounds are inclusive, so four clips give indices 0 to 3. With an empty list the
    // subtraction would wrap around to a huge index, hence the early return.
    std::uniform_int_distribution<std::size_t> pick(0, footstepsSound.size() - 1);
    audio->playOneShot(footstepsSound[pick(rng_)], 1.f);
}

// --- JumpScare ---

void JumpScare::describe(engine::Describe& d) {
    d.field("monster", &JumpScare::monster)
        .field("timer", &JumpScare::timer)
        .field("timeron", &JumpScare::timeron)
        .field("TheMonster", &JumpScare::TheMonster);
}

void JumpScare::start() {
    script = scene().findComponent<enemy>();
    monster->setActive(false);
}

void JumpScare::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().tag() != kPlayerTag) return;
    // A scare whose monster has come and gone is spent: walking in again reveals nothing (and logs
    // nothing), while its countdown still clears the blur.
    if (monster.destroyed()) return;
    monster->setActive(true);
    script->monsterAttack = true;
    script->monsterDead = false;
    scene().destroy(*TheMonster, kTheMonsterLife);
}

void JumpScare::update() {
    // Copied while the monster exists, because the reference can no longer be read through it once
    // it is destroyed.
    if (enemy* e = script.get()) monsterBlur_ = e->blur;
    // The countdown runs on past zero. From the default 2 it lets the monster go after about 2 s
    // and, if this component still exists, reaches -1 a second later; from then on the blur is
    // written to 0 every frame.
    if (timer <= -1) monsterBlur_->blurAmount = 0;
    if (timeron) timer -= time().deltaTime;
}

}  // namespace game
