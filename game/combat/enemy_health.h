#pragma once
// The health of the enemies the player's weapons can kill. Every enemy object carries the tag "Enemy"
// and one member of this family; its paired weapon calls DeductHealth on each ray hit. The logic lives
// once in EnemyHealthFamily; each member is a row in enemy_health.cpp (the thresholds at which extra
// enemies and message panels appear, and what its death step does) and a one-line class here:
//
//   { "type": "EnemyHealth", "muzzleflash": "@burst", "shootAC": "enemyDie" }
//   { "type": "EnemyHealth_Past3_After2", "enemyHealth": 200, "e1": "@ghostA", ..., "Panel1": "@msg1" }
//
// At or below 0 health the death routine plays the sound and the burst and destroys the enemy 1 s
// later. Hits during that second repeat the death step (sound, burst and a second destruction timer).

#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/family.h"

namespace engine {
class AudioSource;
class Describe;
namespace render {
class ParticleSystem;
}
namespace ui {
class Text;
}
}  // namespace engine

namespace game {

struct EnemyHealthRow;
struct EnemyObjectField;

/// The shared logic of every enemy health member. Fields carry their scene names; each member declares
/// only its own (see its row).
class EnemyHealthFamily : public engine::Behaviour {
public:
    using Obj = engine::Ref<engine::GameObject>;

    static constexpr double kDeathSeconds = 1.0;

    void start() override;
    /// Takes `deductHealth` off `enemyHealth`, runs every threshold step the new value has reached and,
    /// at 0 or below, the death step.
    void DeductHealth(float deductHealth);

    // Shared by every member.
    float enemyHealth = 100;
    engine::Ref<engine::render::ParticleSystem> muzzleflash;
    /// Taken from the enemy's own object when it starts.
    engine::Ref<engine::AudioSource> gunAS;
    engine::AudioClipRef shootAC;

    // `EnemyHealth_After`: the enemy has been killed (its kill is counted once, when this is set).
    bool x = false;
    // Extra enemies, message panels and the way on of the staged fights.
    Obj e1, e2, e3, e4, e5, e6;
    Obj Panel1, Panel2, Panel3, Panel4;
    Obj next;
    engine::AudioClipRef appAC;
    engine::AudioClipRef dieAC;
    // Phase guards: set by the first step of each phase's panel routine.
    bool z = false, zz = false, zzz = false;

    const EnemyHealthRow& row() const { return row_; }

    /// Phase routines a member may have (one panel slot each).
    static constexpr std::size_t kMaxPhases = 3;
    /// "" when the row holds together, else what is wrong and the fix (checked at registration).
    static std::string checkRow(const EnemyHealthRow& row);

protected:
    explicit EnemyHealthFamily(const EnemyHealthRow& row);
    static void describeRow(engine::Describe& d, const EnemyHealthRow& row);

private:
    void phaseStep(std::size_t phase);
    /// The death step: the member's extras (see its row), then the death routine.
    void EnemyDead();
    void setObjectActive(const EnemyObjectField& o, bool on);
    engine::Routine panels(std::size_t phase);
    /// The death routine (named WeaponEffects in every member).
    engine::Routine WeaponEffects();

    const EnemyHealthRow& row_;
    /// The panel each phase routine shows right now (null when none).
    Obj EnemyHealthFamily::*panelUp_[kMaxPhases] = {nullptr, nullptr, nullptr};
};

/// An object field of the family and its scene name.
struct EnemyObjectField {
    const char* name;
    EnemyHealthFamily::Obj EnemyHealthFamily::*member;
};

/// A message panel of a phase routine and how long it stays up before the next one replaces it.
struct PanelShown {
    EnemyHealthFamily::Obj EnemyHealthFamily::*panel = nullptr;
    double seconds = 0;
};

/// One threshold of a staged fight: at or below `threshold` (and while `guard` is clear) the step shows
/// its extra enemies, optionally plays `appAC`, and starts the routine that sets `guard` at once and
/// shows the panels one after another.
struct PhaseRow {
    const char* step;     ///< Enemy1, Enemy2, Enemy3
    const char* routine;  ///< app1, app2, app3
    float threshold;
    bool EnemyHealthFamily::*guard;
    EnemyHealthFamily::Obj EnemyHealthFamily::*shows[2];
    bool appearSound;
    PanelShown panels[2];
};

/// What the death step does before the death routine (bits).
enum DeathExtra : std::uint8_t {
    DeathSetX = 1,        ///< `x` set and the kill counted
    DeathShowE1E2 = 2,    ///< `e1` and `e2` shown
    DeathHideE1toE6 = 4,  ///< `e1` … `e6` hidden
    DeathShowNext = 8,    ///< the routine shows `next` before its sound
};

/// One member of the family, as its table row reads.
struct EnemyHealthRow {
    const char* member;
    const char* hitBy;
    /// The death sound: `shootAC`, or `dieAC` for the hospital enemy.
    engine::AudioClipRef EnemyHealthFamily::*deathSound;
    const char* deathSoundName;
    /// The member's own object fields (also hidden when it starts).
    std::span<const EnemyObjectField> objects;
    /// Thresholds, highest first.
    std::span<const PhaseRow> phases;
    std::uint8_t death;
    bool appearSound;  ///< declares `appAC`
};

extern const EnemyHealthRow kEnemyHealth;
extern const EnemyHealthRow kEnemyHealth_After;
extern const EnemyHealthRow kEnemyHealth_Past3;
extern const EnemyHealthRow kEnemyHealth_Floor1_After;
extern const EnemyHealthRow kEnemyHealth_Past3_After2;

/// A member: its row and nothing else.
template <const EnemyHealthRow& Row>
using EnemyHealthMember = FamilyMember<EnemyHealthFamily, Row>;

// clang-format off
class EnemyHealth final : public EnemyHealthMember<kEnemyHealth> {};
class EnemyHealth_After final : public EnemyHealthMember<kEnemyHealth_After> {};
class EnemyHealth_Past3 final : public EnemyHealthMember<kEnemyHealth_Past3> {};
class EnemyHealth_Floor1_After final : public EnemyHealthMember<kEnemyHealth_Floor1_After> {};
class EnemyHealth_Past3_After2 final : public EnemyHealthMember<kEnemyHealth_Past3_After2> {};
// clang-format on

}  // namespace game
