/*
 * Carries out the actions that sequence steps take on scene objects, and lets a held button skip a
 * sequence. The actions look up their target at the moment of the call and do nothing when it is
 * empty, so steps need no checks of their own. HoldToSkip runs beside them: each frame it finds
 * the Skippable on the sequence's object, shows or hides the hint and the offered action to match,
 * and calls skip() once the hold is long enough.
 */
#include "game/story/sequence.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "game/common/shared_statics.h"

namespace game {

// References are tested one by one, so an unset entry does not keep the others from switching.
void Sequence::on(std::initializer_list<engine::Ref<engine::GameObject>> objects) {
    for (const auto& o : objects) setActiveIfSet(o, true);
}

void Sequence::off(std::initializer_list<engine::Ref<engine::GameObject>> objects) {
    for (const auto& o : objects) setActiveIfSet(o, false);
}

void Sequence::oneShot(const engine::Ref<engine::AudioSource>& source, const engine::AudioClipRef& clip) {
    engine::AudioSource* s = source.get();
    if (s && clip.get()) s->playOneShot(clip);
}

void Sequence::playSource(const engine::Ref<engine::AudioSource>& source) {
    if (engine::AudioSource* s = source.get()) s->play();
}

void Sequence::play(const engine::Ref<engine::Animation>& actor, std::string_view clip) {
    if (engine::Animation* a = actor.get()) a->play(clip);
}

void Sequence::finishClip(const engine::Ref<engine::Animation>& actor, std::string_view clip) {
    engine::Animation* a = actor.get();
    engine::AnimationState* st = a ? a->state(clip) : nullptr;
    // Only a playing clip is moved, and never backwards: with a length of 2.0, a time of 0.5
    // becomes 2.0 while 2.3 stays. The cast gives std::max two doubles.
    if (st && st->playing()) st->time = std::max(st->time, static_cast<double>(st->length()));
}

void Sequence::setBool(const engine::Ref<engine::Animator>& animator, std::string_view param, bool value) {
    if (engine::Animator* a = animator.get()) a->setBool(param, value);
}

void Sequence::setController(const engine::Ref<engine::GameObject>& player, bool enabled) {
    engine::GameObject* p = player.get();
    if (!p) return;
    // Found by its registered name, so this works whichever header declares the controller.
    for (auto& c : p->components())
        if (std::strcmp(c->typeName(), "FirstPersonController") == 0) c->setEnabled(enabled);
}

// Writes a shared static, so the value outlives the calling sequence until something sets it
// again.
void Sequence::setRunSpeed(float speed) {
    SharedRunSpeed::m_RunSpeed = speed;
}

void Sequence::destroyObject(const engine::Ref<engine::GameObject>& o) {
    if (engine::GameObject* g = o.get()) scene().destroy(*g);
}

void Sequence::loadScene(const std::string& name) {
    scenes().loadScene(name);
}

engine::Ref<engine::AudioSource> Sequence::ownAudioSource() const {
    return gameObject().getComponent<engine::AudioSource>();
}

void Sequence::findActor(std::string_view tag, engine::Ref<engine::GameObject>& object,
                         engine::Ref<engine::Animation>& animation) {
    engine::GameObject* o = scene().findWithTag(tag);
    object = o;
    // Both references are overwritten; an object without an Animation still fills the first.
    animation = o ? o->getComponent<engine::Animation>() : nullptr;
}

void HoldToSkip::update() {
    Skippable* target = nullptr;
    if (engine::GameObject* o = sequence.get())
        for (auto& c : o->components())
            if ((target = dynamic_cast<Skippable*>(c.get()))) break;
    const bool offered = !done_ && target && target->skipOffered();
    setActiveIfSet(hint, offered);
    setOffered(offered);
    if (!offered) return;
    const engine::Input& in = input();
    if (!inputs::E.held().fired(in) && !inputs::KeyE.held().fired(in)) {
        // Letting go of both inputs starts the count again, so short presses do not add up.
        held_ = 0;
        return;
    }
    held_ += time().deltaTime;
    if (held_ < kHoldSeconds) return;
    // Set before skip(), so the skip happens once and the hint stays down afterwards.
    done_ = true;
    setActiveIfSet(hint, false);
    setOffered(false);
    target->skip();
}

// update() cannot withdraw the offer while disabled, so it is done here.
void HoldToSkip::onDisable() {
    setOffered(false);
}

void HoldToSkip::setOffered(bool on) {
    // Acts only on a change, so offerAction is not called every frame.
    if (on == offering_) return;
    offering_ = on;
    offerAction(*this,
                on ? std::optional<ZoneAction>(ZoneAction{inputs::E.held(), "action.skip"}) : std::nullopt);
}

void HoldToSkip::describe(engine::Describe& d) {
    d.field("sequence", &HoldToSkip::sequence).field("hint", &HoldToSkip::hint);
}

}  // namespace game
