#include "engine/core/registry.h"
#include "game/register.h"
#include "game/shell/menus.h"
#include "game/shell/quit_window.h"

namespace game {

void registerShell(engine::Registry& reg) {
    // Main, pause and quit menus
    reg.add<NewMainMenu>("NewMainMenu");
    reg.add<PauseMenu2>("PauseMenu2");
    reg.add<PauseGame>("PauseGame");
    reg.add<PlayPause>("PlayPause");
    reg.add<EseGame>("EseGame");
    reg.add<application>("application");
    reg.add<theStater>("theStater");
}

}  // namespace game
