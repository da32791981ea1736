/*
 * Runs the title menu, the pause toggles and a few start-up helpers by switching panel objects on
 * or off and setting the engine's one global time scale. PauseMenu2, PauseGame and PlayPause each
 * write that scale themselves and keep no count of who stopped time, so the last writer wins.
 * Scene buttons reach the methods through the names given in the describe functions, while key and
 * button presses are polled in update.
 */
#include "game/shell/menus.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "game/common/named_input.h"
#include "game/player/first_person_controller.h"
#include "game/scene_flow/scene_catalogue.h"
#include "game/shell/quit_window.h"
#include "game/shell/settings_panel.h"

namespace game {

void NewMainMenu::start() {
    Panel1->setActive(false);
}

// The next scene is found by adding 1 to the active build index, so reordering the build list
// changes what Play opens: from index 0 it loads index 1.
void NewMainMenu::PlayGame() {
    // The load happens at the end of the frame, so the panel still shows for the rest of it.
    scenes().loadScene(scene().buildIndex() + 1);
    Panel1->setActive(true);
}

void NewMainMenu::Chapter() {
    Panel1->setActive(true);
    // The load is deferred to the end of the frame, so showing the panel before or after this call
    // gives the same picture.
    scenes().loadScene(std::string(scene_names::Memoirs));
}

void NewMainMenu::QuitGame() {
    engine::log::info("Quit");
    engine().quit();
}

void NewMainMenu::describe(engine::Describe& d) {
    d.field("Panel1", &NewMainMenu::Panel1)
        .op("PlayGame", &NewMainMenu::PlayGame)
        .op("Chapter", &NewMainMenu::Chapter)
        .op("QuitGame", &NewMainMenu::QuitGame);
}

void PauseMenu2::update() {
    // The held state, not the press: holding the button repeats Pause, which changes nothing more.
    if (!input().getButton(inputs::Menu.name)) return;
    if (GameIsPaused)
        Resume();
    else
        Pause();
}

void PauseMenu2::onApplicationPause(bool paused) {
    if (!paused) Pause();
}

// Closes the topmost layer first: an open settings panel takes the press, then the quit window,
// and only then is the pause menu considered.
void PauseMenu2::onBackKey() {
    if (SettingsPanel::closeOpen(scene())) return;
    EseGame* quit = scene().findComponent<EseGame>();
    if (quit && quit->shown()) {
        quit->hide();
    } else if (pauseMenuUI->activeInHierarchy()) {
        // A scene may have no quit window; the press then leaves the open pause menu as it is.
        if (quit) quit->showAtOnce();
    } else {
        Pause();
    }
}

void PauseMenu2::Resume() {
    pauseMenuUI->setActive(false);
    engine().setTimeScale(1.f);
}

void PauseMenu2::Pause() {
    pauseMenuUI->setActive(true);
    engine().setTimeScale(0.f);
}

void PauseMenu2::LoadMenu() {
    // The scale belongs to the engine rather than the scene, so without this the title would start
    // with time stopped.
    engine().setTimeScale(1.f);
    engine::log::info("Loading menu...");
    scenes().loadScene(std::string(scene_names::MainTitle_Hospital));
}

void PauseMenu2::QuitGame() {
    engine::log::info("Quitting game...");
    engine().quit();
}

void PauseMenu2::describe(engine::Describe& d) {
    d.field("pauseMenuUI", &PauseMenu2::pauseMenuUI)
        .op("Resume", &PauseMenu2::Resume)
        .op("LoadMenu", &PauseMenu2::LoadMenu)
        .op("QuitGame", &PauseMenu2::QuitGame);
}

void PauseGame::update() {
    if (input().getKeyDown(inputs::KeyEscape.key)) Pause();
}

void PauseGame::Pause() {
    engine::GameObject& c = *canvas;
    // The old state is read once before the canvas flips, and everything below follows from it.
    // With the canvas hidden, paused is false: the canvas appears, the scale becomes 0 and the
    // controller is disabled; the next call reverses all three.
    const bool paused = c.activeInHierarchy();
    c.setActive(!paused);
    engine().setTimeScale(paused ? 1.f : 0.f);
    auto* fpc = Player->getComponent<FirstPersonController>();
    if (!fpc)
        throw engine::MissingReference("PauseGame: no FirstPersonController on '" + Player->name() + "'");
    fpc->setEnabled(paused);
}

void PauseGame::describe(engine::Describe& d) {
    d.field("canvas", &PauseGame::canvas).field("Player", &PauseGame::Player).op("Pause", &PauseGame::Pause);
}

void PlayPause::start() {
    t->setActive(false);
}

void PlayPause::update() {
    if (!input().getButtonDown(inputs::PlayPause.name)) return;
    // The branch uses the phase from before the flip. With s true, a press stores false, stops
    // time and shows t; the following press finds false, stores true and runs again.
    const bool was = s;
    s = !s;
    if (was) {
        Pause();
        t->setActive(true);
    } else {
        engine().setTimeScale(1.f);
        t->setActive(false);
    }
}

void PlayPause::Resume() {
    engine().setTimeScale(1.f);
}

void PlayPause::Pause() {
    engine().setTimeScale(0.f);
}

void PlayPause::describe(engine::Describe& d) {
    d.field("s", &PlayPause::s).field("t", &PlayPause::t).op("Resume", &PlayPause::Resume);
}

void application::awake() {
    engine().mutableTime().targetFrameRate = 60;
}

void theStater::start() {
    starter->setActive(true);
    scene().destroy(*starter, kShowSeconds);
}

void theStater::describe(engine::Describe& d) {
    d.field("starter", &theStater::starter);
}

}  // namespace game
