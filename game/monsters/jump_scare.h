#pragma once
// The jump scare: a trigger (`JumpScare`) reveals a monster (`enemy`) that runs at the player, stops 10
// units short, vanishes with a scream while the view blurs, and destroys itself. It does not kill. The
// two talk only through fields: the trigger sets the monster's run flags, the monster starts the
// trigger's countdown and reads it.
//
//   { "type": "enemy", "player": "@player", "animator": "@ghost", "screamSound": "scream",
//     "chaseSound": "steps", "thetrigger": "@scareVolume" }     // beside a NavMeshAgent
//   { "type": "JumpScare", "monster": "@ghost", "TheMonster": "@ghostBody" }

#include <cstdint>
#include <random>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Animator;
class AudioSource;
class Collider;
class Describe;
class NavMeshAgent;
namespace render {
class MotionBlur;
class Vignette;
}  // namespace render
}  // namespace engine

namespace game {

class JumpScare;

/// The jump-scare monster.
class enemy final : public engine::Behaviour {
public:
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;
    /// Plays one of `footstepsSound`, chosen at random, once at full volume (for animation events).
    void PlayFootstepsSound();

    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> animator;
    bool monsterAttack = false;
    bool monsterDead = false;
    /// Distance to `player` in world units, measured every frame.
    float currentD = 0;
    engine::Ref<engine::render::MotionBlur> blur;
    engine::Ref<engine::render::Vignette> vignette;
    engine::Ref<JumpScare> script;
    engine::AudioClipRef screamSound;
    std::vector<engine::AudioClipRef> footstepsSound;
    engine::AudioClipRef chaseSound;
    engine::Ref<engine::AudioSource> audio;
    engine::Ref<engine::GameObject> thetrigger;

private:
    void measure();
    std::minstd_rand rng_{20260u};
};

/// The trigger that reveals the jump-scare monster and runs its countdown.
class JumpScare final : public engine::Behaviour {
public:
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;

    engine::Ref<enemy> script;
    engine::Ref<engine::GameObject> monster;
    /// Countdown in seconds, run while `timeron`.
    float timer = 2;
    bool timeron = false;
    engine::Ref<engine::GameObject> TheMonster;

private:
    /// The monster's blur, kept so the countdown can still switch it off after the monster is gone.
    engine::Ref<engine::render::MotionBlur> monsterBlur_;
};

}  // namespace game
