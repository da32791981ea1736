#include "game/monsters/appearance.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "game/common/sequencer.h"
#include "game/common/shared_statics.h"
#include "game/monsters/camera_effects.h"

namespace game {

// clang-format off
//                                       second monster
const FloorMonsterRow kF1Monster{        true};
const FloorMonsterRow kF3Monster{        false};
// clang-format on

namespace {
using FM = FloorMonster;
using DM = DestroyP2Monster;

// The floor caption, from the reveal: step, At (s), what the routine does, then its wait.
const Timeline<FM> kFloorCaption = Timeline<FM>()
                                       .step(0, 0.0, {setStarted(&FM::zz)}, 0.1)
                                       .step(1, 0.1, {show(&FM::ui)}, 3.0)
                                       .last(2, 3.1, {hide(&FM::ui)});

// The shot and the caption, from the first frame after the entry. The shot is a flag pair: it runs in
// the handler of the frame after `a` is raised.
const Timeline<DM> kShotDown = Timeline<DM>()
                                   .step(0, 0.0, {setStarted(&DM::z)}, 0.1)
                                   .step(1, 0.1, {raise(&DM::a)}, 1.0)
                                   .step(2, 1.1, {show(&DM::c5)}, 6.0)
                                   .last(3, 7.1, {hide(&DM::c5)});

constexpr float kShotRunSpeed = 7.f;
}  // namespace

// --- floor triggers ---

void FloorMonster::describeRow(engine::Describe& d, const FloorMonsterRow& r) {
    d.field("c", &FloorMonster::c).field("ui", &FloorMonster::ui).field("mons", &FloorMonster::mons);
    if (r.hasMons2) d.field("mons2", &FloorMonster::mons2);
}

void FloorMonster::start() {
    c = false;
    ui->setActive(false);
    mons->setActive(false);
    if (row_.hasMons2) mons2->setActive(false);
}

engine::Routine FloorMonster::anim() {
    return playTimeline(*this, kFloorCaption);
}

void FloorMonster::update() {
    if (!range || zz) return;
    mons->setActive(true);
    if (row_.hasMons2) mons2->setActive(true);
    startRoutine(anim());
    c = true;
}

// --- reveal triggers ---

using MA = monsterAppear;
// clang-format off
const RevealField<MA> monsterAppear::kObjects[24] = {
    {"m1", &MA::m1}, {"m2", &MA::m2},
    {"s1", &MA::s1}, {"s2", &MA::s2}, {"s3", &MA::s3}, {"s4", &MA::s4}, {"s5", &MA::s5}, {"s6", &MA::s6},
    {"s7", &MA::s7}, {"s8", &MA::s8}, {"s9", &MA::s9}, {"s10", &MA::s10}, {"s11", &MA::s11},
    {"s12", &MA::s12}, {"s13", &MA::s13}, {"s14", &MA::s14},
    {"heart", &MA::heart}, {"exit", &MA::exit},
    {"c1", &MA::c1}, {"c2", &MA::c2}, {"c3", &MA::c3}, {"c4", &MA::c4},
    {"o1", &MA::o1}, {"o2", &MA::o2}};
const RevealField<MonsterApear> MonsterApear::kObjects[3] = {
    {"TheMonster", &MonsterApear::TheMonster}, {"wall1", &MonsterApear::wall1},
    {"cube", &MonsterApear::cube}};
// clang-format on

// --- the monster shot down ---

void DestroyP2Monster::describe(engine::Describe& d) {
    d.field("p1", &DM::p1)
        .field("c5", &DM::c5)
        .field("boom", &DM::boom)
        .field("BGM2", &DM::BGM2)
        .field("BGM3", &DM::BGM3)
        .field("muzzleflash", &DM::muzzleflash)
        .field("t1", &DM::t1)
        .field("t2", &DM::t2)
        .field("t3", &DM::t3);
}

void DestroyP2Monster::start() {
    c5->setActive(false);
    gunAS = own<engine::AudioSource>(*this);
    muzzleflash->stop();
    BGM3->setActive(false);
}

engine::Routine DestroyP2Monster::anim() {
    return playTimeline(*this, kShotDown);
}

void DestroyP2Monster::shot() {
    // A try stopped by a missing reference leaves `b` set and is repeated next frame; the monster it
    // already destroyed is not looked for again.
    if (!p1Shot_) {
        scene().destroy(*p1);
        p1Shot_ = true;
    }
    muzzleflash->play();
    gunAS->playOneShot(boom, 1.f);
    SharedRunSpeed::m_RunSpeed = kShotRunSpeed;
    t1->setActive(true);
    t2->setActive(false);
    t3->setActive(false);
    BGM2->setActive(false);
    BGM3->setActive(true);
}

void DestroyP2Monster::update() {
    if (newRange && !z) startRoutine(anim());
    static const FlagPair<DM> kShot[] = {{&DM::a, &DM::b, [](DM& s) { s.shot(); }}};
    runPairs(*this, kShot);
}

}  // namespace game
