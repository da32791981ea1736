/*
 * Gives the engine's registry the shell's behaviour types, each under a string name. The string is
 * passed separately from the C++ type, so renaming a class need not change the name it is
 * registered under.
 */
#include "engine/core/registry.h"
#include "game/register.h"
#include "game/shell/audio_settings.h"
#include "game/shell/info_panels.h"
#include "game/shell/menus.h"
#include "game/shell/position_save.h"
#include "game/shell/quit_window.h"
#include "game/shell/settings_panel.h"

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
    // Position save and restore
    reg.add<saveload>("saveload");
    reg.add<saveload2>("saveload2");
    // Audio settings and zone music
    reg.add<AudioManager>("AudioManager");
    reg.add<rangeMusic>("rangeMusic");
    // The player's settings (saved in the preferences)
    reg.add<SettingsPanel>("SettingsPanel");
    // Info panels and messages
    reg.add<UIAppear>("UIAppear");
    // This type and the next add nothing to PanelZone; they are separate classes so that each name
    // has its own type.
    reg.add<UIAppear_Panel>("UIAppear_Panel");
    reg.add<UIAppear_Panel_starting>("UIAppear_Panel_starting");
    reg.add<UIAppear_Panel_girl>("UIAppear_Panel_girl");
    // The two message types share PhoneMessageBase and differ only in the button passed to it; the
    // base has a protected constructor and is not registered itself.
    reg.add<phoneMessage>("phoneMessage");
    reg.add<phoneMessage_EE>("phoneMessage_EE");
    reg.add<Trigger>("Trigger");
    reg.add<Trigger2>("Trigger2");
    reg.add<remind>("remind");
    reg.add<chapterRemind>("chapterRemind");
    reg.add<switchChapter>("switchChapter");
    reg.add<PageControl>("PageControl");
    reg.add<NPCFollow>("NPCFollow");
    reg.add<WaterFloat>("WaterFloat");
    reg.add<DisableRenderer>("DisableRenderer");
    reg.add<dontCache>("dontCache");
    reg.add<NewBehaviourScript>("NewBehaviourScript");
    reg.add<NewBehaviourScript1>("NewBehaviourScript1");
}

}  // namespace game
