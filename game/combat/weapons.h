#pragma once
// The player's weapons: a behaviour on the carried weapon object, with its own animator and audio
// source. "E" fires: a ray from `shootPoint` along its forward axis, up to `weaponRange`; a hit on an
// object tagged "Enemy" takes `damageEnemy` off that enemy's paired health member. Two kinds:
//
//   the gun (`Gun`, `GunAfter`): six rounds, "R" reloads in 2.5 s, an empty trigger clicks, and two UI
//   texts show the loaded and the spare rounds;
//   the fan (`Fan`, `Fan_After2`, `Fan_Floor1`): 9999 rounds, no reload, no click, a delayed flash.
//
//   { "type": "Gun", "shootPoint": "@muzzle", "current": "@ammoText", "carry": "@spareText",
//     "muzzleflash": "@flash", "shootAC": "shot", "dryFireAC": "click", "reloadAC": "reload",
//     "rateOfFire": 0.3, "weaponRange": 100 }
//
// The logic lives once in WeaponFamily; each member is a row (kind, paired health, ammunition, flash
// timing) and a one-line class.

#include <cstdint>
#include <optional>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "game/common/family.h"

namespace engine {
class Animator;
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

class EnemyHealthFamily;
struct WeaponRow;

enum class WeaponKind : std::uint8_t { Gun, Fan };

/// The shared logic of every weapon member.
class WeaponFamily : public engine::Behaviour {
public:
    static constexpr double kReloadSeconds = 2.5;

    void start() override;
    void update() override;
    /// In hand, the weapon is what the action button does outside every zone; put away, it is not.
    void onEnable() override;
    void onDisable() override;

    /// Result of the last ray cast (empty after a miss).
    std::optional<engine::RaycastHit> hit;
    float damageEnemy = 10;
    /// Muzzle: the ray starts at its position and runs along its forward axis.
    engine::Ref<engine::GameObject> shootPoint;
    engine::Ref<engine::ui::Text> current;
    engine::Ref<engine::ui::Text> carry;
    int currentAmmo = 6;
    int maxAmmo = 6;
    int carriedAmmo = 120;
    bool isReloading = false;
    engine::Ref<engine::render::ParticleSystem> muzzleflash;
    /// Taken from the weapon's own object when it starts.
    engine::Ref<engine::AudioSource> gunAS;
    engine::AudioClipRef shootAC;
    engine::AudioClipRef dryFireAC;
    engine::AudioClipRef reloadAC;
    /// Minimum seconds between two shots (or clicks).
    float rateOfFire = 0;
    /// Game time after which the next shot is allowed.
    float nextFire = 0;
    /// Maximum ray length in world units.
    float weaponRange = 0;
    /// Taken from the weapon's own object when it starts.
    engine::Ref<engine::Animator> anim;

    const WeaponRow& row() const { return row_; }

protected:
    explicit WeaponFamily(const WeaponRow& row);
    static void describeRow(engine::Describe& d, const WeaponRow& row);

private:
    void Shoot();
    void ShootRay();
    void DryFire();
    void Reload();
    void UpdateAmmoUI();
    engine::Routine WeaponEffects();
    engine::Routine ReloadCountdown(float timer);
    /// Whether the fire-rate wait is over; if so the next one starts now.
    bool fireRateAllows();

    const WeaponRow& row_;
};

/// One member of the family, as its table row reads.
struct WeaponRow {
    const char* member;
    WeaponKind kind;
    /// The health member its hits damage, and that member's name for the log.
    EnemyHealthFamily* (*paired)(engine::GameObject&);
    const char* pairedName;
    int currentAmmo, maxAmmo, carriedAmmo;
    /// Gun: flash with the shot sound, stopped `flashHold` s later at the end of that frame. Fan: the
    /// flash starts `flashDelay` s after the sound and is stopped `flashHold` s later, end of that frame.
    double flashDelay;
    double flashHold;
};

extern const WeaponRow kGun;
extern const WeaponRow kGunAfter;
extern const WeaponRow kFan;
extern const WeaponRow kFan_After2;
extern const WeaponRow kFan_Floor1;

/// A member: its row and nothing else.
template <const WeaponRow& Row>
using WeaponMember = FamilyMember<WeaponFamily, Row>;

class Gun final : public WeaponMember<kGun> {};
class GunAfter final : public WeaponMember<kGunAfter> {};
class Fan final : public WeaponMember<kFan> {};
class Fan_After2 final : public WeaponMember<kFan_After2> {};
class Fan_Floor1 final : public WeaponMember<kFan_Floor1> {};

}  // namespace game
