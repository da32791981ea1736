#pragma once
// The quit confirmation window of the immediate-mode GUI: Escape (looked up by key name) opens it centred
// on the screen with a fresh fade-in (centred again when the screen changes size; as much taller as the
// player's text size, and resized when it changes); it can be dragged by
// any free point; "Quit" ends the application, "Cancel" hides it. It does not stop time.

#include <utility>

#include "engine/core/component.h"
#include "engine/ui/gui.h"

namespace engine {
class Describe;
}

namespace game {

class EseGame final : public engine::Behaviour {
public:
    int windowWidth = 400;
    int windowHight = 150;
    /// Where the buttons sit in the window, and their height (GUI pixels).
    static constexpr float kButtonTop = 78, kButtonHeight = 60;

    void awake() override;
    void update() override;
    void onGUI() override;
    /// The window's content, called by the GUI while it draws the window.
    void QuitWindow(int windowID);
    /// The phone's back key where no pause menu takes it (the title): shows the window, or hides it.
    void onBackKey() override;
    /// Shows the window fully opaque at once: opened from the stopped pause menu, a fade counted in
    /// scaled time would never show it.
    void showAtOnce();
    /// Hides the window, as its "Cancel" does.
    void hide() { windowSwitch = 0; }
    static void describe(engine::Describe& d);

    // Read by tests and the inspector.
    const engine::ui::Rect& rect() const { return windowRect; }
    int shown() const { return windowSwitch; }
    float fade() const { return alpha; }

private:
    /// Raises the opacity by the frame time on every GUI pass until it reaches 1.
    void GUIAlphaColor_0_To_1();
    /// Centres the window on the screen as it is now, at the GUI's text size.
    void centre();
    /// The GUI's text size (1 without a GUI).
    float textScale() const;
    engine::ui::Rect windowRect;
    std::pair<int, int> centredFor_{0, 0};
    float centredScale_ = 1.f;
    int windowSwitch = 0;
    float alpha = 0;
};

}  // namespace game
