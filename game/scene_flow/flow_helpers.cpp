/*
 * Shared steps for the exit scripts, kept free of state: references and flags belong to the caller
 * and are passed in. A script calls `findFadePanel` at start, then hands the animation it found to
 * `playClip`.
 */
#include "game/scene_flow/flow_helpers.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"

namespace game::flow {

void findFadePanel(const engine::Component& self, std::string_view tag,
                   engine::Ref<engine::GameObject>& panel, engine::Ref<engine::Animation>& anim) {
    panel = self.scene().findWithTag(tag);
    anim = (*panel).getComponent<engine::Animation>();
}

void playClip(const engine::Ref<engine::Animation>& anim, std::string_view clip) {
    anim->play(clip);
}

void load(engine::Component& self, std::string_view scene) {
    self.engine().scenes().loadScene(std::string(scene));
}

void setActive(const engine::Ref<engine::GameObject>& o, bool on) {
    o->setActive(on);
}

void removeOnce(engine::Component& self, const engine::Ref<engine::GameObject>& o, bool& removed) {
    if (removed) return;
    self.scene().destroy(*o);
    // Set only after `destroy` has returned, so a call that throws leaves the flag false and the
    // next one tries again.
    removed = true;
}

}  // namespace game::flow
