#pragma once
// The shell around play: the title menu, the two pause mechanisms (held "Menu" button, Escape key), the
// "PlayPause" toggle, the frame-rate setter and the intro object. Pausing is only the engine's global time
// scale (0 stopped, 1 normal); per-frame handlers keep running while it is 0, which is how these menus
// still see their buttons.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/common/shared_statics.h"

namespace engine {
class Describe;
}

namespace game {

/// Title menu; its operations are bound to the title scene's buttons.
class NewMainMenu final : public engine::Behaviour {
public:
    /// Loading panel shown when a game or the chapter menu is started.
    engine::Ref<engine::GameObject> Panel1;

    void start() override;
    /// Loads the scene after the active one in build order, then shows Panel1 (for the rest of the frame).
    void PlayGame();
    /// Shows Panel1, then loads "Memoirs".
    void Chapter();
    /// Logs "Quit" and quits.
    void QuitGame();
    static void describe(engine::Describe& d);
};

/// Pause panel on the virtual button "Menu": every frame it is held, the game pauses (or resumes while
/// GameIsPaused is set, which nothing sets); the panel's buttons resume, go to the title or quit.
class PauseMenu2 final : public engine::Behaviour, public PauseFlag {
public:
    engine::Ref<engine::GameObject> pauseMenuUI;

    void update() override;
    /// Coming back from the background shows the menu (time stays stopped until Resume).
    void onApplicationPause(bool paused) override;
    /// The phone's back key: opens the menu; on the menu, the quit window; on the quit window, closes it.
    void onBackKey() override;
    void Resume();
    /// Restores the time scale, logs "Loading menu..." and loads "MainTitle_Hospital".
    void LoadMenu();
    /// Logs "Quitting game..." and quits.
    void QuitGame();
    static void describe(engine::Describe& d);

private:
    void Pause();
};

/// Pause canvas on the Escape key: the canvas object's active state is the paused state; while paused
/// time stands still and the player's FirstPersonController is switched off.
class PauseGame final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> canvas;
    engine::Ref<engine::GameObject> Player;

    void update() override;
    /// Toggles: shows or hides the canvas, stops or restarts time, freezes or frees the controller.
    void Pause();
    static void describe(engine::Describe& d);
};

/// Pause toggle on the virtual button "PlayPause"; `t` is shown while paused. The first press after the
/// start only confirms the running state; presses then alternate pause and run.
class PlayPause final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> t;

    void start() override;
    void update() override;
    /// Sets the time scale to 1 and nothing else.
    void Resume();
    static void describe(engine::Describe& d);

private:
    void Pause();
    /// Phase of the toggle: the press pauses when it was true, runs when it was false.
    bool s = false;
};

/// Asks the engine for 60 frames per second when it wakes.
class application final : public engine::Behaviour {
public:
    void awake() override;
};

/// Shows an intro object at the start and destroys it 7 game seconds later.
class theStater final : public engine::Behaviour {
public:
    static constexpr double kShowSeconds = 7.0;
    engine::Ref<engine::GameObject> starter;

    void start() override;
    static void describe(engine::Describe& d);
};

}  // namespace game
