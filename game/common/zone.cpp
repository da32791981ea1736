#include "game/common/zone.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"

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
    if (kind_ == ZoneKind::Prompt) showPrompt(true);
    entered(other);
}

void Zone::onTriggerExit(engine::Collider& other) {
    if (!isPlayer(other)) return;
    if (kind_ == ZoneKind::Flag || kind_ == ZoneKind::Prompt)
        if (bool* f = zoneFlag()) *f = false;
    if (kind_ == ZoneKind::Prompt) showPrompt(false);
    left(other);
}

}  // namespace game
