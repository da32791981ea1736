/*
 * Registers the combat behaviours, each under a name equal to its class name, which is the text a
 * scene entry gives as its "type".
 */
#include "engine/core/registry.h"
#include "game/combat/enemy_health.h"
#include "game/combat/throw_objects.h"
#include "game/combat/weapons.h"
#include "game/register.h"

namespace game {

void registerCombat(engine::Registry& reg) {
    reg.add<Gun>("Gun");
    reg.add<GunAfter>("GunAfter");
    reg.add<Fan>("Fan");
    reg.add<Fan_After2>("Fan_After2");
    reg.add<Fan_Floor1>("Fan_Floor1");
    reg.add<ThrowObject>("ThrowObject");
    reg.add<ThrowObject_new>("ThrowObject_new");
    // Adding a health member also runs checkRow on its table row, so a bad row throws during
    // registration.
    reg.add<EnemyHealth>("EnemyHealth");
    reg.add<EnemyHealth_After>("EnemyHealth_After");
    reg.add<EnemyHealth_Past3>("EnemyHealth_Past3");
    reg.add<EnemyHealth_Floor1_After>("EnemyHealth_Floor1_After");
    reg.add<EnemyHealth_Past3_After2>("EnemyHealth_Past3_After2");
}

}  // namespace game
