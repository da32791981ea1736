#include "game/combat/enemy_health.h"

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "game/common/sequencer.h"
#include "game/common/shared_statics.h"

namespace game {

namespace {
using F = EnemyHealthFamily;

// The member table. Objects listed are declared as fields and hidden when the enemy starts.
constexpr EnemyObjectField kPast3Objects[] = {{"e1", &F::e1}, {"e2", &F::e2}};
// The extra enemies of the staged fights, in pairs (one pair per phase).
constexpr EnemyObjectField kExtraEnemies[] = {{"e1", &F::e1}, {"e2", &F::e2}, {"e3", &F::e3},
                                              {"e4", &F::e4}, {"e5", &F::e5}, {"e6", &F::e6}};
constexpr EnemyObjectField kFloor1Objects[] = {
    {"e5", &F::e5}, {"Panel3", &F::Panel3}, {"Panel4", &F::Panel4}, {"next", &F::next}};
constexpr EnemyObjectField kAfter2Objects[] = {
    {"e1", &F::e1}, {"e2", &F::e2},         {"e3", &F::e3},         {"e4", &F::e4},        {"e5", &F::e5},
    {"e6", &F::e6}, {"Panel1", &F::Panel1}, {"Panel2", &F::Panel2}, {"Panel3", &F::Panel3}};

// clang-format off
constexpr PhaseRow kFloor1Phases[] = {
    // step      routine  at   guard     shows                 appAC  panels (each replaced by the next)
    {"Enemy3",  "app3",  90,  &F::zzz,  {&F::e5, nullptr},    true,  {{&F::Panel3, 5.0}, {&F::Panel4, 5.0}}},
};
constexpr PhaseRow kAfter2Phases[] = {
    {"Enemy1",  "app1",  150, &F::z,    {&F::e1, &F::e2},     false, {{&F::Panel1, 5.5}, {}}},
    {"Enemy2",  "app2",  100, &F::zz,   {&F::e3, &F::e4},     false, {{&F::Panel2, 5.5}, {}}},
    {"Enemy3",  "app3",  50,  &F::zzz,  {&F::e5, &F::e6},     false, {{&F::Panel3, 5.5}, {}}},
};
// clang-format on
}  // namespace

// clang-format off
//                                        member                      hit by         death sound             objects         phases          death step                        appAC
const EnemyHealthRow kEnemyHealth             {"EnemyHealth",              "Gun",        &F::shootAC, "shootAC", {},             {},             0,                                false};
const EnemyHealthRow kEnemyHealth_After       {"EnemyHealth_After",        "GunAfter",   &F::shootAC, "shootAC", {},             {},             DeathSetX,                        false};
const EnemyHealthRow kEnemyHealth_Past3       {"EnemyHealth_Past3",        "Fan",        &F::shootAC, "shootAC", kPast3Objects,  {},             DeathShowE1E2,                    false};
const EnemyHealthRow kEnemyHealth_Floor1_After{"EnemyHealth_Floor1_After", "Fan_Floor1", &F::dieAC,   "dieAC",   kFloor1Objects, kFloor1Phases,  DeathShowNext,                    true};
const EnemyHealthRow kEnemyHealth_Past3_After2{"EnemyHealth_Past3_After2", "Fan_After2", &F::shootAC, "shootAC", kAfter2Objects, kAfter2Phases,  DeathHideE1toE6,                  false};
// clang-format on

EnemyHealthFamily::EnemyHealthFamily(const EnemyHealthRow& row) : row_(row) {}

// In the members' declaration order: the shared fields (the hospital enemy has `dieAC` in place of
// `shootAC`), then the member's own objects, then its appearance and death sounds.
void EnemyHealthFamily::describeRow(engine::Describe& d, const EnemyHealthRow& row) {
    const bool ownDeathSound = row.deathSound != &F::shootAC;
    d.field("enemyHealth", &F::enemyHealth).field("muzzleflash", &F::muzzleflash);
    if (!ownDeathSound) d.field("shootAC", &F::shootAC);
    for (const EnemyObjectField& o : row.objects) d.field(o.name, o.member);
    if (row.appearSound) d.field("appAC", &F::appAC);
    if (ownDeathSound) d.field(row.deathSoundName, row.deathSound);
    d.op("DeductHealth", &F::DeductHealth);
}

void EnemyHealthFamily::start() {
    muzzleflash->stop();
    gunAS = gameObject().getComponent<engine::AudioSource>();
    for (const EnemyObjectField& o : row_.objects) setObjectActive(o, false);
}

// One object at a time: a missing one is reported and the others still switch.
void EnemyHealthFamily::setObjectActive(const EnemyObjectField& o, bool on) {
    engine().guarded(o.name, this, [&] { (this->*o.member)->setActive(on); });
}

// Each step is guarded on its own, so a missing extra enemy or panel stops only the step that uses it and
// never the weapon that dealt the hit.
void EnemyHealthFamily::DeductHealth(float deductHealth) {
    enemyHealth -= deductHealth;
    for (std::size_t i = 0; i < row_.phases.size(); ++i) {
        const PhaseRow& p = row_.phases[i];
        if (!(this->*p.guard) && enemyHealth <= p.threshold)
            engine().guarded(p.step, this, [&] { phaseStep(i); });
    }
    if (enemyHealth <= 0) engine().guarded("EnemyDead", this, [&] { EnemyDead(); });
}

std::string EnemyHealthFamily::checkRow(const EnemyHealthRow& r) {
    if (r.phases.size() > kMaxPhases)
        return "has " + std::to_string(r.phases.size()) + " phases, more than the " +
               std::to_string(kMaxPhases) + " panel slots: raise EnemyHealthFamily::kMaxPhases";
    for (std::size_t i = 0; i < r.phases.size(); ++i) {
        if (!r.phases[i].guard) return "has a phase without its guard flag: set .guard (z, zz or zzz)";
        if (i > 0 && r.phases[i].threshold > r.phases[i - 1].threshold)
            return "lists its phases out of order: put the highest threshold first";
    }
    return "";
}

void EnemyHealthFamily::phaseStep(std::size_t phase) {
    const PhaseRow& p = row_.phases[phase];
    for (Obj F::*o : p.shows)
        if (o) (this->*o)->setActive(true);
    if (p.appearSound) engine().guarded("appAC", this, [&] { gunAS->playOneShot(appAC); });
    startRoutine(panels(phase));
}

engine::Routine EnemyHealthFamily::panels(std::size_t phase) {
    const PhaseRow& p = row_.phases[phase];
    this->*p.guard = true;
    Obj F::*& up = panelUp_[phase];
    for (const PanelShown& s : p.panels) {
        if (!s.panel) break;
        if (up) (this->*up)->setActive(false);
        up = s.panel;
        (this->*up)->setActive(true);
        co_await engine::seconds(s.seconds);
    }
    if (up) (this->*up)->setActive(false);
    up = nullptr;
}

// A missing extra enemy is reported and skipped: the enemy still dies.
void EnemyHealthFamily::EnemyDead() {
    // One kill counts once: hits during the dying second repeat the death but not the count.
    if ((row_.death & DeathSetX) && !x) {
        x = true;
        ++KillCounter::theScore;
    }
    if (row_.death & DeathShowE1E2)
        for (const EnemyObjectField& o : std::span(kExtraEnemies).first(2)) setObjectActive(o, true);
    if (row_.death & DeathHideE1toE6)
        for (const EnemyObjectField& o : kExtraEnemies) setObjectActive(o, false);
    startRoutine(WeaponEffects());
}

// The sound and the burst are guarded one by one: an enemy whose death clip is missing still dies.
engine::Routine EnemyHealthFamily::WeaponEffects() {
    if (row_.death & DeathShowNext) engine().guarded("next", this, [&] { next->setActive(true); });
    engine().guarded("death sound", this, [&] { gunAS->playOneShot(this->*row_.deathSound); });
    engine().guarded("muzzleflash", this, [&] { muzzleflash->play(); });
    co_await engine::seconds(kDeathSeconds);
    // The panel routines go with the enemy; a panel they still show would otherwise stay up for good.
    for (Obj F::*& up : panelUp_)
        if (up) {
            setActiveIfSet(this->*up, false);
            up = nullptr;
        }
    scene().destroy(gameObject());
}

}  // namespace game
