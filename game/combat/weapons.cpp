/*
 * Turns the fire and reload buttons into shots, clicks and reloads, with table rows setting what
 * differs between weapons. A press goes from update to Shoot, which passes the fire-rate gate,
 * spends a round, casts the ray and starts the effects routine; a hit ends in DeductHealth on the
 * target's paired health member. Reloading is a second routine that refills the magazine once its
 * countdown ends, with isReloading set in the meantime. The effects and the reload run across
 * frames, so they can overlap later shots.
 */
#include "game/combat/weapons.h"

#include <algorithm>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/components.h"
#include "engine/ui/components.h"
#include "game/combat/enemy_health.h"
#include "game/common/named_input.h"
#include "game/common/zone.h"

namespace game {

namespace {
// Gives every row the same function pointer type while still looking for one exact health class.
// An enemy carrying a different member of the family yields null, and ShootRay then logs an error
// instead of dealing damage.
template <class Health>
EnemyHealthFamily* pairedOn(engine::GameObject& o) {
    return o.getComponent<Health>();
}
constexpr std::string_view kEnemyTag = "Enemy";
}  // namespace

// clang-format off
//                              member        kind              paired health                       name                        ammo (current / max / carried)  flash delay  hold
const WeaponRow kGun       {"Gun",        WeaponKind::Gun, &pairedOn<EnemyHealth>,              "EnemyHealth",              6,    6,    120,                0.0,         0.4};
const WeaponRow kGunAfter  {"GunAfter",   WeaponKind::Gun, &pairedOn<EnemyHealth_After>,        "EnemyHealth_After",        6,    6,    120,                0.0,         0.1};
const WeaponRow kFan       {"Fan",        WeaponKind::Fan, &pairedOn<EnemyHealth_Past3>,        "EnemyHealth_Past3",        9999, 9999, 99999,              0.5,         0.5};
const WeaponRow kFan_After2{"Fan_After2", WeaponKind::Fan, &pairedOn<EnemyHealth_Past3_After2>, "EnemyHealth_Past3_After2", 9999, 9999, 99999,              0.5,         0.5};
const WeaponRow kFan_Floor1{"Fan_Floor1", WeaponKind::Fan, &pairedOn<EnemyHealth_Floor1_After>, "EnemyHealth_Floor1_After", 9999, 9999, 99999,              0.5,         0.5};
// clang-format on

WeaponFamily::WeaponFamily(const WeaponRow& row)
    : currentAmmo(row.currentAmmo), maxAmmo(row.maxAmmo), carriedAmmo(row.carriedAmmo), row_(row) {}

void WeaponFamily::describeRow(engine::Describe& d, const WeaponRow& row) {
    using W = WeaponFamily;
    const bool gun = row.kind == WeaponKind::Gun;
    d.field("damageEnemy", &W::damageEnemy).field("shootPoint", &W::shootPoint);
    // Only guns get the two texts and the click and reload sounds, because the code that uses them
    // is never reached for a fan.
    if (gun) d.field("current", &W::current).field("carry", &W::carry);
    d.field("currentAmmo", &W::currentAmmo)
        .field("maxAmmo", &W::maxAmmo)
        .field("carriedAmmo", &W::carriedAmmo)
        .field("muzzleflash", &W::muzzleflash)
        .field("shootAC", &W::shootAC);
    if (gun) d.field("dryFireAC", &W::dryFireAC).field("reloadAC", &W::reloadAC);
    d.field("rateOfFire", &W::rateOfFire).field("weaponRange", &W::weaponRange);
}

void WeaponFamily::start() {
    // Keeps a flash that is set to play from the outset from showing before the first shot.
    muzzleflash->stop();
    gunAS = gameObject().getComponent<engine::AudioSource>();
    anim = gameObject().getComponent<engine::Animator>();
    if (row_.kind == WeaponKind::Gun) UpdateAmmoUI();
}

void WeaponFamily::update() {
    const engine::Input& in = input();
    const bool fire = in.getButtonDown(inputs::E.name);
    if (row_.kind == WeaponKind::Fan) {
        // A strike costs a round like any shot, and the return below keeps a fan from reloading,
        // so the 9999 rounds of its row are a finite supply.
        if (fire && currentAmmo >= 1) Shoot();
        return;
    }
    // One press gives either a shot or a click. An empty gun stays silent while reloading, but
    // rounds still loaded can be fired during the countdown.
    if (fire && currentAmmo >= 1)
        Shoot();
    else if (fire && currentAmmo <= 0 && !isReloading)
        DryFire();
    if (in.getButtonDown(inputs::R.name) && currentAmmo <= maxAmmo && !isReloading) Reload();
}

void WeaponFamily::onEnable() {
    offerAction(*this, ZoneAction{inputs::E.pressed(),
                                  row_.kind == WeaponKind::Fan ? "action.strike" : "action.fire"});
}
void WeaponFamily::onDisable() {
    offerAction(*this, std::nullopt);
}

bool WeaponFamily::fireRateAllows() {
    const float now = static_cast<float>(time().time);
    // A refused press leaves the deadline alone, so hammering the button does not lengthen the
    // wait. With rateOfFire 0.3, a shot at 10.0 s sets nextFire to 10.3; a press at 10.2 is
    // refused and one at 10.4 passes.
    if (!(now > nextFire)) return false;
    nextFire = now + rateOfFire;
    return true;
}

void WeaponFamily::Shoot() {
    // The gate comes before everything else, so a press that is too early costs no round and casts
    // no ray.
    if (!fireRateAllows()) return;
    // A weapon without an animator fails here, before a round is spent.
    anim->setTrigger("shoot");
    --currentAmmo;
    ShootRay();
    startRoutine(WeaponEffects());
    if (row_.kind == WeaponKind::Gun) UpdateAmmoUI();
}

void WeaponFamily::ShootRay() {
    const engine::Transform& muzzle = shootPoint->transform();
    hit = engine::PhysicsWorld::of(engine()).raycast(muzzle.position(), muzzle.forward(), weaponRange);
    if (!hit) return;
    engine::GameObject& target = *hit->gameObject;
    if (!target.compareTag(kEnemyTag)) {
        engine::log::info("Hit Something");
        return;
    }
    engine::log::info("Hit Enemy");
    if (EnemyHealthFamily* health = row_.paired(target))
        health->DeductHealth(damageEnemy);
    else
        engine::log::errorOnce(std::string(row_.member) + ".ShootRay",
                               std::string(row_.member) + ": the enemy \"" + target.name() + "\" has no " +
                                   row_.pairedName + "; give it one or untag it (the hit deals no damage)");
}

void WeaponFamily::DryFire() {
    // Clicks share nextFire with shots, so each holds back the other.
    if (!fireRateAllows()) return;
    gunAS->playOneShot(dryFireAC);
}

// The animator is asked first: a gun without one refuses the reload instead of being marked as
// reloading with no countdown to end it. A missing sound only silences the reload.
void WeaponFamily::Reload() {
    if (carriedAmmo <= 0) return;
    anim->setTrigger("reload");
    isReloading = true;
    engine().guarded("reloadAC", this, [this] { gunAS->playOneShot(reloadAC); });
    startRoutine(ReloadCountdown(static_cast<float>(kReloadSeconds)));
}

// Counts down in frame time, so a paused game (time scale 0) holds the reload where it is.
engine::Routine WeaponFamily::ReloadCountdown(float timer) {
    // The time is taken off before the wait: at 0.5 s a frame, 2.5 s takes five passes.
    while (timer > 0) {
        timer -= time().deltaTime;
        co_await engine::nextFrame();
    }
    isReloading = false;
    // Worked out after the countdown, so rounds fired meanwhile are replaced too. With 2 of 6
    // loaded and 120 carried, 4 move, leaving 6 and 116; with only 3 carried, 3 move, leaving 5
    // and 0. The check in update that currentAmmo is not above maxAmmo keeps the result from going
    // negative.
    const int moved = std::min(carriedAmmo, maxAmmo - currentAmmo);
    carriedAmmo -= moved;
    currentAmmo += moved;
    UpdateAmmoUI();
}

// Has to follow each change to either count, since nothing refreshes the texts per frame.
void WeaponFamily::UpdateAmmoUI() {
    current->text = std::to_string(currentAmmo);
    carry->text = std::to_string(carriedAmmo);
}

// The sound and the flash are guarded one by one, so a missing clip does not leave the flash burning.
// Routines of quick successive shots overlap: an earlier one may stop the flash of a later shot.
engine::Routine WeaponFamily::WeaponEffects() {
    auto flash = [this] { engine().guarded("muzzleflash", this, [this] { muzzleflash->play(); }); };
    if (row_.kind == WeaponKind::Gun) flash();
    engine().guarded("shootAC", this, [this] { gunAS->playOneShot(shootAC); });
    if (row_.kind == WeaponKind::Fan) {
        co_await engine::seconds(row_.flashDelay);
        flash();
    }
    // The hold counts from the flash, not the shot: Gun stops it about 0.4 s after firing, while a
    // fan waits 0.5 s, flashes, and stops about 1 s after the strike.
    co_await engine::seconds(row_.flashHold);
    co_await engine::endOfFrame();
    muzzleflash->stop();
}

}  // namespace game
