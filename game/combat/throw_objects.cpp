/*
 * Runs two kinds of carried prop by attaching the object to another transform and detaching it
 * again. The first keeps a carry state: update takes the prop when the player is near, and drop()
 * ends the carry on a throw, a drop press or a touch that onTriggerEnter recorded. It closes each
 * update by telling the on-screen buttons which input counts now. The second keeps no such state
 * and decides afresh each frame, from the zone flag and the held button, whether the prop hangs or
 * falls.
 */
#include "game/combat/throw_objects.h"

#include <glm/geometric.hpp>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/common/named_input.h"

namespace game {

namespace {
// The throw and the drop, offered to the on-screen action buttons while the prop is carried.
constexpr InputTrigger kThrow = inputs::MouseLeft.pressed();
constexpr InputTrigger kDrop = inputs::MouseRight.pressed();
constexpr std::string_view kHoldParent = "Destination";

/// The first component of type T on `o`, as a handle that throws MissingReference when there is none.
template <class T>
engine::Ref<T> own(const engine::GameObject& o) {
    return engine::Ref<T>(o.getComponent<T>());
}
}  // namespace

void ThrowObject::describe(engine::Describe& d) {
    d.field("player", &ThrowObject::player)
        .field("playerCam", &ThrowObject::playerCam)
        .field("throwForce", &ThrowObject::throwForce)
        .field("soundToPlay", &ThrowObject::soundToPlay)
        .field("dmg", &ThrowObject::dmg)
        .op("RandomAudio", &ThrowObject::RandomAudio);
}

void ThrowObject::start() {
    audio = gameObject().getComponent<engine::AudioSource>();
}

void ThrowObject::update() {
    const engine::Input& in = input();
    const float distance = glm::distance(transform().position(), player->transform().position());
    // offerActions reads this at the end of the same update. The limit is inclusive: a player
    // exactly 2.5 units away can still take the prop.
    hasPlayer = distance <= kPickUpDistance;
    if (distance <= kPickUpDistance && in.getKeyDown(inputs::KeyE.key)) {
        // Made kinematic so that gravity and collisions do not pull the prop away from the camera
        // it now follows.
        own<engine::Rigidbody>(gameObject())->setKinematic(true);
        transform().setParent(&playerCam->transform());
        beingCarried = true;
    }
    if (beingCarried) {
        if (touched) {
            drop();
            // Left set, the flag would end the next carry at once.
            touched = false;
        }
        if (kThrow.fired(in)) {
            // A kinematic body ignores forces, so the prop is released before it is pushed.
            drop();
            own<engine::Rigidbody>(gameObject())
                ->addForce(playerCam->transform().forward() * throwForce, engine::ForceMode::Force);
            RandomAudio();
        } else if (kDrop.fired(in)) {
            drop();
        }
    }
    offerActions();
}

// Within reach and not in hand, the action button is the key E that picks it up; in hand, it throws
// and the second action button drops.
void ThrowObject::offerActions() {
    std::optional<ZoneAction> main;
    if (beingCarried)
        main = ZoneAction{kThrow, "action.throw"};
    else if (hasPlayer)
        main = ZoneAction{inputs::KeyE.pressed(), "action.take"};
    offerAction(*this, main);
    offerAction(*this, beingCarried ? std::optional(ZoneAction{kDrop, "action.drop"}) : std::nullopt,
                engine::ActionSlot::Second);
}

void ThrowObject::onDisable() {
    // A disabled prop gets no more updates to replace its offers, so both slots are emptied here.
    offerAction(*this, std::nullopt);
    offerAction(*this, std::nullopt, engine::ActionSlot::Second);
}

void ThrowObject::drop() {
    own<engine::Rigidbody>(gameObject())->setKinematic(false);
    transform().setParent(nullptr);
    beingCarried = false;
}

void ThrowObject::onTriggerEnter(engine::Collider&) {
    if (beingCarried) touched = true;
}

// An empty list is a scene error: logged, and the throw stays silent.
void ThrowObject::RandomAudio() {
    if (audio->isPlaying()) return;
    if (soundToPlay.empty()) {
        engine::log::errorOnce(
            "ThrowObject.RandomAudio",
            "ThrowObject on \"" + gameObject().name() + "\": soundToPlay is empty; list the throw sounds");
        return;
    }
    // Both bounds are inclusive, hence the minus one: three clips give 0, 1 or 2. With an empty
    // list the unsigned subtraction would wrap, so the check above has to come first.
    std::uniform_int_distribution<std::size_t> pick(0, soundToPlay.size() - 1);
    audio->clip = soundToPlay[pick(random_)];
    audio->play();
}

void ThrowObject_new::describe(engine::Describe& d) {
    d.field("theDest", &ThrowObject_new::theDest);
}

void ThrowObject_new::update() {
    own<engine::BoxCollider>(gameObject())->setEnabled(true);
    engine::Ref<engine::Rigidbody> body = own<engine::Rigidbody>(gameObject());
    if (range && input().getButton(inputs::E.name)) {
        // Without this, falling speed would build up while the position is reset every frame.
        body->setUseGravity(false);
        transform().setPosition(theDest->transform().position());
        engine::Ref<engine::GameObject> holder(scene().find(kHoldParent));
        transform().setParent(&holder->transform());
    } else {
        transform().setParent(nullptr);
        body->setUseGravity(true);
    }
}

}  // namespace game
