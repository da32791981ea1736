/*
 * Reads the object's own switch, so a key left on under an inactive parent still counts as not
 * taken.
 */
#include "game/common/key_object.h"

namespace game {

bool keyTaken(const engine::Ref<engine::GameObject>& key) {
    return !key->activeSelf();
}

}  // namespace game
