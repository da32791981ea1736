/*
 * Binds each player component class to the string name it is registered under.
 */
#include "engine/core/registry.h"
#include "game/player/first_person_controller.h"
#include "game/player/footstep.h"
#include "game/player/rigid_first_person.h"
#include "game/player/touch_controls.h"
#include "game/register.h"

namespace game {

void registerPlayer(engine::Registry& reg) {
    // FirstPersonBase has no entry because its runSpeed() is pure virtual; only the two final
    // controllers can be created.
    reg.add<FirstPersonControllerNonNameSpace>("FirstPersonControllerNonNameSpace");
    reg.add<FirstPersonController>("FirstPersonController");
    reg.add<RigidFirstPerson>("RigidFirstPerson");
    reg.add<FixedTouchField>("FixedTouchField");
    reg.add<touchFPS>("touchFPS");
    reg.add<FixedButton>("FixedButton");
    reg.add<footstep>("footstep");
}

}  // namespace game
