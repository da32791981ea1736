#pragma once
// Monster attacks: a monster's trigger volume that, once the player touches it, cuts to the kill camera,
// switches the monster's animator, plays its sound and ends on a closing clip. Two forms share the
// design: the base form (game-over display and a fade on the "4D" panel; its clock starts with the
// monster) and the mask form (text, button and a mask clip; its clock starts at contact). Each member is
// a row in attacks.cpp and a one-line class here. The attack never resets and loads no scene: the
// scene binds a restart to the display, the button or the closing clip's end.
//
//   { "type": "MonsterAttack", "Camera1": "@playCam", "Camera2": "@killCam", "animator": "@monster",
//     "chaseSound": "scream", "overPanel": "@gameOver" }

#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/common/family.h"

namespace engine {
class Animation;
class Animator;
class AudioSource;
class Collider;
class Describe;
}  // namespace engine

namespace game {

/// One member of the base form: its fade clip and the animator bools of its death step.
struct AttackRow {
    const char* fadeClip;
    const char* runBool;   ///< set false at the death step
    const char* killBool;  ///< then set true
};

/// The base form: the routine starts in the monster's first frame (2 s to the death step, 3 s more to
/// the fade); the steps run only after contact.
class MonsterAttackBase : public engine::Behaviour {
public:
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;

    engine::Ref<engine::GameObject> Camera1;
    engine::Ref<engine::GameObject> Camera2;
    bool a = false;
    bool b = true;
    bool c = false;
    bool d = true;
    engine::Ref<engine::Animator> animator;
    engine::AudioClipRef chaseSound;
    engine::Ref<engine::AudioSource> audio;
    engine::Ref<engine::GameObject> overPanel;
    bool e = false;
    bool f = true;
    engine::Ref<engine::GameObject> panel4D;
    engine::Ref<engine::Animation> anim_4D;
    bool g = false;

    const AttackRow& row() const { return row_; }

protected:
    explicit MonsterAttackBase(const AttackRow& row) : row_(row) {}
    static void describeRow(engine::Describe& d, const AttackRow& row);

private:
    engine::Routine attack();
    const AttackRow& row_;
};

template <const AttackRow& Row>
using AttackMember = FamilyMember<MonsterAttackBase, Row>;

/// One member of the mask form.
struct MaskAttackRow {
    const char* maskTag;   ///< the object whose clip closes the sequence
    const char* maskClip;  ///< played on it at the end step
    bool alsoFinish;       ///< contact also by an object tagged "Finish"
    bool hasMaskb;         ///< `maskb` hidden at start and shown at the end step
};

/// The mask form: the routine starts at contact (2 s to the death step, 2 s more to the end step).
class MonsterAttackMask : public engine::Behaviour {
public:
    void start() override;
    void update() override;
    void onTriggerEnter(engine::Collider& other) override;

    engine::Ref<engine::GameObject> Camera1;
    engine::Ref<engine::GameObject> Camera2;
    bool a = false;
    bool aa = false;
    bool b = true;
    bool c = false;
    bool d = true;
    engine::Ref<engine::GameObject> Gtra;
    engine::Ref<engine::Animation> Atra;
    engine::Ref<engine::GameObject> mobile1, mobile2, mobile3;
    engine::AudioClipRef chaseSound;
    engine::Ref<engine::AudioSource> audio;
    engine::Ref<engine::GameObject> mask1;
    engine::Ref<engine::GameObject> maskb;
    engine::Ref<engine::Animation> mask2;
    bool e = false;
    bool f = true;
    engine::Ref<engine::GameObject> text;
    engine::Ref<engine::GameObject> button;
    bool g = false;

    const MaskAttackRow& row() const { return row_; }

protected:
    explicit MonsterAttackMask(const MaskAttackRow& row) : row_(row) {}
    static void describeRow(engine::Describe& d, const MaskAttackRow& row);

private:
    engine::Routine attack();
    const MaskAttackRow& row_;
};

template <const MaskAttackRow& Row>
using MaskAttackMember = FamilyMember<MonsterAttackMask, Row>;

extern const AttackRow kMonsterAttack, kMonsterAttack2, kMonsterAttack2_Basement, kMonsterAttackInCave;
extern const MaskAttackRow kMonsterAttackInForest, kMonsterAttackInYingHua;

class MonsterAttack final : public AttackMember<kMonsterAttack> {};
class MonsterAttack2 final : public AttackMember<kMonsterAttack2> {};
class MonsterAttack2_Basement final : public AttackMember<kMonsterAttack2_Basement> {};
class MonsterAttackInCave final : public AttackMember<kMonsterAttackInCave> {};
class MonsterAttackInForest final : public MaskAttackMember<kMonsterAttackInForest> {};
class MonsterAttackInYingHua final : public MaskAttackMember<kMonsterAttackInYingHua> {};

}  // namespace game
