/*
 * Turns the player's trigger events into a zone flag, a prompt panel and an offer to the action
 * button. The flag has to change first, because refreshAction() reads it through inside() to
 * choose between offering and withdrawing; the panel and then the entered() or left() hook follow.
 * Offers are made and withdrawn under the component's address and a slot, so a zone that is
 * disabled or destroyed takes back its own.
 */
#include "game/common/zone.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/components.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/scene_io/text_table.h"

namespace game {

bool isPlayer(const engine::Collider& other) {
    return other.compareTag(kPlayerTag);
}
bool tagIsPlayer(const engine::Collider& other) {
    return other.tag() == kPlayerTag;
}
bool objectTagIsPlayer(const engine::Collider& other) {
    return other.gameObject().tag() == kPlayerTag;
}

engine::GameObject* findPlayer(const engine::Component& from) {
    return from.scene().findWithTag(kPlayerTag);
}

void offerAction(const engine::Component& owner, const std::optional<ZoneAction>& a,
                 engine::ActionSlot slot) {
    engine::ActionOffers& offers = owner.engine().input().actionOffers();
    if (!a) {
        offers.withdraw(&owner, slot);
        return;
    }
    engine::ActionBinding b;
    switch (a->input.source) {
        case InputTrigger::Source::Button:
            b.button = std::string(a->input.name);
            break;
        case InputTrigger::Source::Key:
            b.key = a->input.key;
            break;
        case InputTrigger::Source::KeyName:
            b.key = engine::keyFromName(a->input.name);
            break;
        case InputTrigger::Source::Mouse:
            b.mouseButton = a->input.mouseButton;
            break;
    }
    b.held = a->input.mode == InputTrigger::Mode::Held;
    // The label comes from a non-empty ActionLabel on the object, else from the text table, else
    // it is the key itself: with no text found for "action.open", the button is given
    // "action.open".
    if (auto* own = owner.gameObject().getComponent<engine::render::ActionLabel>();
        own && !own->label.empty()) {
        b.label = own->label;
    } else if (!a->label.empty()) {
        const std::string key(a->label);
        const auto* files = owner.engine().service<engine::SceneFiles>();
        const std::string* text = files ? files->texts().find(key) : nullptr;
        b.label = text ? *text : key;
    }
    offers.offer(&owner, std::move(b), slot);
}

// A disabled or inactive zone withdraws even while its flag is set. Disabling leaves the flag
// alone, which is how onEnable() knows to offer again.
void Zone::refreshAction() {
    offerAction(*this,
                inside() && enabled() && gameObject().activeInHierarchy() ? zoneAction() : std::nullopt);
}

void Zone::onEnable() {
    if (inside()) refreshAction();
}
void Zone::onDisable() {
    offerAction(*this, std::nullopt);
}
void Zone::onDestroy() {
    offerAction(*this, std::nullopt);
}

// A prompt the script destroyed (a door that opened for good) is skipped; one never set is still a
// missing reference.
void Zone::showPrompt(bool on) {
    engine::Ref<engine::GameObject>* p = promptPanel();
    if (!p || p->destroyed()) return;
    (*p)->setActive(on);
}

void Zone::onTriggerEnter(engine::Collider& other) {
    if (!isPlayer(other)) return;
    if (kind_ != ZoneKind::Immediate)
        if (bool* f = zoneFlag()) *f = true;
    // Latch zones offer here too, and as their exit neither clears the flag nor refreshes, the
    // offer outlasts the player's leaving.
    if (kind_ != ZoneKind::Immediate) refreshAction();
    if (kind_ == ZoneKind::Prompt) showPrompt(true);
    // Runs last, so when showPrompt() throws on a panel that was never set, this hook is skipped
    // for that entry.
    entered(other);
}

void Zone::onTriggerExit(engine::Collider& other) {
    if (!isPlayer(other)) return;
    if (kind_ == ZoneKind::Flag || kind_ == ZoneKind::Prompt)
        if (bool* f = zoneFlag()) *f = false;
    if (kind_ == ZoneKind::Flag || kind_ == ZoneKind::Prompt) refreshAction();
    if (kind_ == ZoneKind::Prompt) showPrompt(false);
    left(other);
}

}  // namespace game
