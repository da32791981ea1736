#pragma once
// Key objects: a key is a plain scene object that counts as taken while it is switched off. Doors and
// key-gated exits hold the key object and test it here:
//
//   if (!game::keyTaken(Key)) return;   // still locked; throws MissingReference when Key is unset

#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace game {

/// Whether the key object has been taken: its object is switched off (activeSelf false). An empty or
/// destroyed reference throws MissingReference.
bool keyTaken(const engine::Ref<engine::GameObject>& key);

}  // namespace game
