/*
 * Drives a settings panel whose sliders and labels only mirror the stored preferences; the class
 * keeps no copy of the values itself. Open reads the settings and fills the widgets. From then on
 * a slider setter writes through save, while a switch press goes through toggle, which reads,
 * flips and writes the stored flag and redraws the labels. The references and label texts
 * registered in describe have to be set before Open runs, because it uses them untested.
 */
#include "game/shell/settings_panel.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/prefs/settings.h"
#include "game/common/prefs_of.h"

namespace game {
void SettingsPanel::describe(engine::Describe& d) {
    // The op names are string literals beside the method pointers, so renaming a method leaves its
    // registered name unchanged.
    d.field("panel", &SettingsPanel::panel)
        .field("musicVolume", &SettingsPanel::musicVolume)
        .field("effectsVolume", &SettingsPanel::effectsVolume)
        .field("lookSensitivity", &SettingsPanel::lookSensitivity)
        .field("captionSize", &SettingsPanel::captionSize)
        .field("brightness", &SettingsPanel::brightness)
        .field("lookInvertLabel", &SettingsPanel::lookInvertLabel)
        .field("postEffectsLabel", &SettingsPanel::postEffectsLabel)
        .field("handLabel", &SettingsPanel::handLabel)
        .field("onText", &SettingsPanel::onText)
        .field("offText", &SettingsPanel::offText)
        .field("leftHandText", &SettingsPanel::leftHandText)
        .field("rightHandText", &SettingsPanel::rightHandText)
        .op("Open", &SettingsPanel::Open)
        .op("Close", &SettingsPanel::Close)
        .op("SetMusicVolume", &SettingsPanel::SetMusicVolume)
        .op("SetEffectsVolume", &SettingsPanel::SetEffectsVolume)
        .op("SetLookSensitivity", &SettingsPanel::SetLookSensitivity)
        .op("SetCaptionSize", &SettingsPanel::SetCaptionSize)
        .op("SetBrightness", &SettingsPanel::SetBrightness)
        .op("ToggleLookInvert", &SettingsPanel::ToggleLookInvert)
        .op("TogglePostEffects", &SettingsPanel::TogglePostEffects)
        .op("ToggleHand", &SettingsPanel::ToggleHand);
}

void SettingsPanel::start() {
    panel->setActive(false);
}

void SettingsPanel::Open() {
    const engine::PlayerSettings s = engine::readSettings(prefsOf(*this));
    panel->setActive(true);
    // Filled without their calls: opening the panel saves nothing.
    musicVolume->setValueWithoutNotify(s.musicVolume);
    effectsVolume->setValueWithoutNotify(s.effectsVolume);
    lookSensitivity->setValueWithoutNotify(s.lookSensitivity);
    captionSize->setValueWithoutNotify(s.captionSize);
    brightness->setValueWithoutNotify(s.brightness);
    // The labels have no value of their own to set, so their text is worked out from the
    // preferences, as after a toggle.
    showLabels();
}

void SettingsPanel::Close() {
    panel->setActive(false);
}

bool SettingsPanel::closeOpen(engine::Scene& scene) {
    bool closed = false;
    // Goes on after the first hit, so one call closes all open panels. The test of `panel` must
    // stay first, since it guards the call behind it.
    for (SettingsPanel* s : scene.findComponents<SettingsPanel>())
        if (s->panel && s->panel->activeInHierarchy()) {
            s->Close();
            closed = true;
        }
    return closed;
}

void SettingsPanel::SetMusicVolume(float db) {
    save("musicVolume", db);
}
void SettingsPanel::SetEffectsVolume(float db) {
    save("effectsVolume", db);
}
void SettingsPanel::SetLookSensitivity(float factor) {
    save("lookSensitivity", factor);
}
void SettingsPanel::SetCaptionSize(float factor) {
    save("captionSize", factor);
}
void SettingsPanel::SetBrightness(float gamma) {
    save("brightness", gamma);
}
void SettingsPanel::ToggleLookInvert() {
    toggle("lookInvert");
}
void SettingsPanel::TogglePostEffects() {
    toggle("postEffects");
}
void SettingsPanel::ToggleHand() {
    toggle("leftHanded");
}

void SettingsPanel::save(const char* key, float value) {
    // Stores the number as passed, with no clamping at this point. No redraw follows: the labels
    // depend on the three switches only.
    engine::writeSetting(prefsOf(*this), key, value);
}

void SettingsPanel::toggle(const char* key) {
    engine::Prefs& p = prefsOf(*this);
    const engine::PlayerSettings s = engine::readSettings(p);
    // The string_view makes this a comparison of text; two plain char pointers would compare
    // addresses. Any key other than the first two reads leftHanded, so a further switch needs its
    // own branch here.
    const bool now = key == std::string_view("lookInvert")    ? s.lookInvert
                     : key == std::string_view("postEffects") ? s.postEffects
                                                              : s.leftHanded;
    // Switches are stored as floats: a setting that reads true is written as 0, one that reads
    // false as 1.
    engine::writeSetting(p, key, now ? 0.f : 1.f);
    showLabels();
}

void SettingsPanel::showLabels() {
    const engine::PlayerSettings s = engine::readSettings(prefsOf(*this));
    lookInvertLabel->text = s.lookInvert ? onText : offText;
    postEffectsLabel->text = s.postEffects ? onText : offText;
    handLabel->text = s.leftHanded ? leftHandText : rightHandText;
}

}  // namespace game
