#pragma once
// The player's settings panel, reached from the title and the pause menu: music and effects volume, look
// sensitivity and invert, caption size, brightness, post effects and the hand the on-screen controls are
// laid out for. Each change is written to the preferences at once; the engine applies the saved settings
// from the next frame on and in every later run of the game.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/components.h"

namespace engine {
class Describe;
class Scene;
}  // namespace engine

namespace game {

/// Shows and hides `panel`, fills its sliders and switch labels from the saved settings when it opens,
/// and saves each slider move and switch press.
class SettingsPanel final : public engine::Behaviour {
public:
    /// The panel shown by Open and hidden by Close.
    engine::Ref<engine::GameObject> panel;
    /// Sliders: decibels (-80..0), look factor (0.25..3), caption factor (0.75..1.25), gamma (0.5..2).
    engine::Ref<engine::ui::Slider> musicVolume, effectsVolume, lookSensitivity, captionSize, brightness;
    /// The labels of the three switches, showing their state.
    engine::Ref<engine::ui::Text> lookInvertLabel, postEffectsLabel, handLabel;
    /// What the switch labels read (texts of the text table).
    std::string onText, offText, leftHandText, rightHandText;

    static void describe(engine::Describe& d);
    /// The panel starts hidden.
    void start() override;
    /// Shows the panel with the saved settings.
    void Open();
    /// Hides the panel.
    void Close();
    /// Closes every open settings panel of `scene`; true when one was open. The phone's back key goes
    /// here first, so it leaves the panel before it reaches the menu behind it.
    static bool closeOpen(engine::Scene& scene);
    void SetMusicVolume(float db);
    void SetEffectsVolume(float db);
    void SetLookSensitivity(float factor);
    void SetCaptionSize(float factor);
    void SetBrightness(float gamma);
    void ToggleLookInvert();
    void TogglePostEffects();
    void ToggleHand();

private:
    void save(const char* key, float value);
    void toggle(const char* key);
    void showLabels();
};

}  // namespace game
