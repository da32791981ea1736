#pragma once
// Monster appearance triggers: monsters and the objects around them wait hidden in the scene until the
// player walks into a trigger volume on the way. Three kinds:
//
// - floor triggers (`F1Monster`, `F3Monster`): reveal the floor's monster(s) once and flash a caption for
//   3 s; one shared FloorMonster with a row per member;
// - reveal triggers (`monsterAppear`, `MonsterApear`): hide their objects at start and show them all, in
//   field order, on every entry of the player; one RevealOnEntry template over each member's field list;
// - the monster shot down (`DestroyP2Monster`): a gunshot destroys the monster, the music changes and
//   the player slows to a run speed of 7.
//
// `YingHuaMonsterTrigger` is an empty component that some scenes carry.
//
//   { "type": "F1Monster", "ui": "@caption", "mons": "@nurse", "mons2": "@doctor" }
//   { "type": "MonsterApear", "TheMonster": "@ghost", "wall1": "@wall", "cube": "@block" }
//   { "type": "DestroyP2Monster", "p1": "@zombie", "c5": "@caption", "boom": "shot", "BGM2": "@calm",
//     "BGM3": "@fight", "muzzleflash": "@flash", "t1": "@lit", "t2": "@dark1", "t3": "@dark2" }

#include <span>

#include "engine/audio/audio_clip.h"
#include "engine/core/object.h"
#include "engine/core/registry.h"
#include "engine/core/routine.h"
#include "game/common/family.h"
#include "game/common/zone.h"

namespace engine {
class AudioSource;
class Describe;
class GameObject;
namespace render {
class ParticleSystem;
}
}  // namespace engine

namespace game {

// --- floor triggers ---

/// One floor trigger: whether it also reveals a second monster (`mons2`).
struct FloorMonsterRow {
    bool hasMons2;
};

/// Reveals `mons` (and `mons2`) in the first frame after the player entered, then shows `ui` from 0.1 s
/// to 3.1 s. Fires once: the routine's started flag `zz` stays set.
class FloorMonster : public Zone {
public:
    void start() override;
    void update() override;

    /// Set when the monsters are revealed; read by nothing.
    bool c = false;
    bool zz = false;
    engine::Ref<engine::GameObject> ui;
    engine::Ref<engine::GameObject> mons;
    engine::Ref<engine::GameObject> mons2;
    bool range = false;

    const FloorMonsterRow& row() const { return row_; }

protected:
    explicit FloorMonster(const FloorMonsterRow& row) : Zone(ZoneKind::Latch), row_(row) {}
    static void describeRow(engine::Describe& d, const FloorMonsterRow& row);
    bool* zoneFlag() override { return &range; }

private:
    engine::Routine anim();
    const FloorMonsterRow& row_;
};

template <const FloorMonsterRow& Row>
using FloorMonsterMember = FamilyMember<FloorMonster, Row>;

extern const FloorMonsterRow kF1Monster, kF3Monster;

class F1Monster final : public FloorMonsterMember<kF1Monster> {};
class F3Monster final : public FloorMonsterMember<kF3Monster> {};

// --- reveal triggers ---

/// One object a reveal trigger switches: its scene name and the member's field.
template <class T>
struct RevealField {
    const char* name;
    engine::Ref<engine::GameObject> T::*object;
};

/// Hides every object of T::kObjects at start and shows them all, in that order, on every entry of the
/// player. A missing object stops the pass there (the engine logs it); the next entry tries again.
template <class T>
class RevealOnEntry : public Zone {
public:
    RevealOnEntry() : Zone(ZoneKind::Immediate) {}
    static void describe(engine::Describe& d) {
        for (const RevealField<T>& f : T::kObjects) d.field(f.name, f.object);
    }
    void start() override { switchAll(false); }

protected:
    void entered(engine::Collider&) override { switchAll(true); }

private:
    void switchAll(bool on) {
        T& self = static_cast<T&>(*this);
        for (const RevealField<T>& f : T::kObjects) (self.*(f.object))->setActive(on);
    }
};

/// The mass reveal: twenty-four objects.
class monsterAppear final : public RevealOnEntry<monsterAppear> {
public:
    engine::Ref<engine::GameObject> m1, m2;
    engine::Ref<engine::GameObject> s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14;
    engine::Ref<engine::GameObject> heart, exit;
    engine::Ref<engine::GameObject> c1, c2, c3, c4;
    engine::Ref<engine::GameObject> o1, o2;

    static const RevealField<monsterAppear> kObjects[24];
};

/// The monster with its wall.
class MonsterApear final : public RevealOnEntry<MonsterApear> {
public:
    engine::Ref<engine::GameObject> TheMonster, wall1, cube;

    static const RevealField<MonsterApear> kObjects[3];
};

// --- the monster shot down ---

/// Once the player has entered: 0.1 s later a shot destroys `p1` (muzzle flash, `boom`, run speed 7,
/// `t1` on, `t2`/`t3` off, music `BGM2` to `BGM3`); the caption `c5` shows from 1.1 s to 7.1 s.
class DestroyP2Monster final : public Zone {
public:
    DestroyP2Monster() : Zone(ZoneKind::Latch) {}
    static void describe(engine::Describe& d);
    void start() override;
    void update() override;

    engine::Ref<engine::GameObject> p1;
    engine::Ref<engine::GameObject> c5;
    engine::Ref<engine::AudioSource> gunAS;
    engine::AudioClipRef boom;
    bool z = false;
    bool a = false;
    bool b = true;
    engine::Ref<engine::GameObject> BGM2;
    engine::Ref<engine::GameObject> BGM3;
    bool newRange = false;
    engine::Ref<engine::render::ParticleSystem> muzzleflash;
    engine::Ref<engine::GameObject> t1, t2, t3;

protected:
    bool* zoneFlag() override { return &newRange; }

private:
    engine::Routine anim();
    void shot();
    /// `p1` was destroyed by an earlier try of the shot step (so a retry does not look for it again).
    bool p1Shot_ = false;
};

// --- the empty trigger ---

/// Carried by some scenes; does nothing.
class YingHuaMonsterTrigger final : public engine::Behaviour {
public:
    static void describe(engine::Describe&) {}
};

}  // namespace game
