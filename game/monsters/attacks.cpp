/*
 * Plays a monster's kill sequence as a chain of one-shot steps. A coroutine only raises flags at
 * set times, trigger contact raises `a`, and update() combines these with the still-pending flags
 * `b`, `d` and `f` to decide which steps run in a frame. start() has to come first, because it
 * hides the kill camera and the end displays and looks up the animations that later steps play.
 * The rows at the top supply the clips, tags and bools by which the members of one form differ.
 */
#include "game/monsters/attacks.h"

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "game/common/zone.h"
#include "game/monsters/camera_effects.h"

namespace game {

// clang-format off
//                                           fade clip            death step bools
const AttackRow kMonsterAttack{              "FadeOut_4D",        "run",  "dis"};
const AttackRow kMonsterAttack2{             "FadeOut_5D",        "run",  "dis"};
const AttackRow kMonsterAttack2_Basement{    "FadeOut_basementD", "run",  "dis"};
const AttackRow kMonsterAttackInCave{        "FadeOut_caveD",     "walk", "bite"};
//                                           mask tag  mask clip    "Finish" too  maskb
const MaskAttackRow kMonsterAttackInForest{  "Tra3",   "theMask2",  false,        false};
// The two true values let an object tagged "Finish" set off the sequence and bring `maskb` into
// play. Each use of `maskb` below is guarded by the row, so the forest member can leave it unset.
const MaskAttackRow kMonsterAttackInYingHua{ "Tra2",   "theMask",   true,         true};
// clang-format on

namespace {
constexpr float kChaseVolume = 0.7f;
constexpr const char* kDeathPanelTag = "4D";

/// The object tagged `tag` and its legacy animation (both empty when there is none).
void findActor(const engine::Component& from, const char* tag, engine::Ref<engine::GameObject>& obj,
               engine::Ref<engine::Animation>& anim) {
    // The lookup overwrites whatever the scene bound to these fields. When no object has the tag
    // both end up empty, and it is the later step playing the clip that stops.
    engine::GameObject* o = from.scene().findWithTag(tag);
    obj = o;
    anim = o ? o->getComponent<engine::Animation>() : nullptr;
}
}  // namespace

// --- base form ---

void MonsterAttackBase::describeRow(engine::Describe& d, const AttackRow&) {
    d.field("Camera1", &MonsterAttackBase::Camera1)
        .field("Camera2", &MonsterAttackBase::Camera2)
        .field("animator", &MonsterAttackBase::animator)
        .field("chaseSound", &MonsterAttackBase::chaseSound)
        .field("overPanel", &MonsterAttackBase::overPanel)
        .field("panel4D", &MonsterAttackBase::panel4D);
}

void MonsterAttackBase::start() {
    Camera2->setActive(false);
    a = false;
    c = false;
    audio = own<engine::AudioSource>(*this);
    overPanel->setActive(false);
    e = false;
    findActor(*this, kDeathPanelTag, panel4D, anim_4D);
}

void MonsterAttackBase::onTriggerEnter(engine::Collider& other) {
    if (other.gameObject().tag() == kPlayerTag) a = true;
}

// The clock ignores contact, so the pace depends on when the player arrives. Contact at 1 s cuts
// the camera at once, with the death step at 2 s and the fade at 5 s; contact at 10 s finds `c`
// and `e` already set, and all three steps run in one update.
engine::Routine MonsterAttackBase::attack() {
    g = true;
    co_await engine::seconds(2.0);
    c = true;
    co_await engine::seconds(3.0);
    e = true;
}

void MonsterAttackBase::update() {
    if (!g) startRoutine(attack());
    if (!a) return;
    // The pending flags of this form are cleared last, so a step stopped by a missing reference
    // starts again from its first line in the next frame.
    if (b) {
        Camera2->setActive(true);
        Camera1->setActive(false);
        b = false;
    }
    if (c && d) {
        animator->setBool(row_.runBool, false);
        animator->setBool(row_.killBool, true);
        audio->playOneShot(chaseSound, kChaseVolume);
        overPanel->setActive(true);
        d = false;
    }
    if (c && e && f) {
        anim_4D->play(row_.fadeClip);
        f = false;
    }
}

// --- mask form ---

void MonsterAttackMask::describeRow(engine::Describe& d, const MaskAttackRow& r) {
    d.field("Camera1", &MonsterAttackMask::Camera1)
        .field("Camera2", &MonsterAttackMask::Camera2)
        .field("Gtra", &MonsterAttackMask::Gtra)
        .field("mobile1", &MonsterAttackMask::mobile1)
        .field("mobile2", &MonsterAttackMask::mobile2)
        .field("mobile3", &MonsterAttackMask::mobile3)
        .field("chaseSound", &MonsterAttackMask::chaseSound)
        .field("mask1", &MonsterAttackMask::mask1);
    if (r.hasMaskb) d.field("maskb", &MonsterAttackMask::maskb);
    d.field("text", &MonsterAttackMask::text).field("button", &MonsterAttackMask::button);
}

void MonsterAttackMask::start() {
    Camera2->setActive(false);
    a = aa = c = false;
    findActor(*this, "Tra", Gtra, Atra);
    audio = own<engine::AudioSource>(*this);
    text->setActive(false);
    button->setActive(false);
    findActor(*this, row_.maskTag, mask1, mask2);
    e = false;
    if (row_.hasMaskb) maskb->setActive(false);
}

void MonsterAttackMask::onTriggerEnter(engine::Collider& other) {
    const std::string& tag = other.gameObject().tag();
    if (tag == kPlayerTag || (row_.alsoFinish && tag == "Finish")) a = true;
}

// Contact starts this clock, so the spacing is fixed: touched at 10 s, the monster cuts the camera
// at about 10 s, dies at 12 s and ends at 14 s.
engine::Routine MonsterAttackMask::attack() {
    g = true;
    aa = true;
    co_await engine::seconds(2.0);
    c = true;
    co_await engine::seconds(2.0);
    e = true;
}

void MonsterAttackMask::update() {
    if (a && !g) startRoutine(attack());
    // The sound goes with the camera cut here, while the base form holds it until the death step.
    if (aa && b) {
        Camera2->setActive(true);
        Camera1->setActive(false);
        audio->playOneShot(chaseSound, kChaseVolume);
        b = false;
    }
    // These two clear their pending flag first, so a step stopped by a missing object is not retried.
    if (c && d) {
        d = false;
        Atra->play("YingHuaDie4");
        mobile1->setActive(false);
        mobile2->setActive(false);
        mobile3->setActive(false);
    }
    if (e && f) {
        f = false;
        text->setActive(true);
        button->setActive(true);
        mask2->play(row_.maskClip);
        if (row_.hasMaskb) maskb->setActive(true);
    }
}

}  // namespace game
