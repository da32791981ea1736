#pragma once
// Keys are plain scene objects: a key counts as taken while its object is switched off. `KEY` is the
// pickup that switches it off; doors and key-gated exits hold the same object and test it with keyTaken:
//
//   { "id": "key1", "name": "key1", "components": [ { "type": "KEY", "Key": "@key1", "Text": "@keyHint" },
//                                                    { "type": "BoxCollider", "trigger": true } ] }
//   { "id": "exit", "components": [ { "type": "Opener_NeedKey", "Key": "@key1", ... } ] }
//
//   if (game::keyTaken(Key)) ...   // throws MissingReference when Key is unset or destroyed

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/common/key_object.h"
#include "game/common/zone.h"

namespace engine {
class Describe;
}

namespace game {

/// The key pickup: while "E" is held in its zone, the pickup hint `Text` and the key `Key` are switched
/// off; from then on every door holding `Key` treats the key as taken.
class KEY final : public Zone {
public:
    KEY() : Zone(ZoneKind::Flag) {}
    static void describe(engine::Describe& d);
    void update() override;

    engine::Ref<engine::GameObject> Key;
    engine::Ref<engine::GameObject> Text;
    bool TheKey = false;

protected:
    bool* zoneFlag() override { return &TheKey; }
    std::optional<ZoneAction> zoneAction() override { return ZoneAction{inputs::E.held(), "action.take"}; }
};

}  // namespace game
