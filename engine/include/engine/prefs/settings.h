#pragma once
// The player's settings, kept in the preferences store beside everything else: each one a key with a
// default and a range. The runtime and the window read them every frame and apply what changed; a
// settings panel writes them. A stored value of the wrong type or out of its range is replaced by the
// default at start, with one logged error naming the key.
//
//   PlayerSettings s = readSettings(prefs);   // defaults for whatever is missing

#include <span>
#include <string_view>

namespace engine {

class Prefs;

/// The settings as the game applies them.
struct PlayerSettings {
    /// Music attenuation in decibels (-80 silent .. 0 unchanged): the mixers' "MusicVolume".
    float musicVolume = 0;
    /// Effects attenuation in decibels: the mixers' "SoundEffectVolume".
    float effectsVolume = 0;
    /// Factor on every look drag (touch pad, mouse); 1 = as dragged.
    float lookSensitivity = 1;
    /// Looking up and down swapped.
    bool lookInvert = false;
    /// Factor on the size of every UI text, the retained UI's and the immediate-mode GUI's; 1 = as the scene
    /// and the GUI's skin set it.
    float captionSize = 1;
    /// The gamma applied to the final image: above 1 brightens, 1 leaves it unchanged.
    float brightness = 1;
    /// The cameras' motion blur and vignette drawn (the "postEffects" preference).
    bool postEffects = true;
    /// The on-screen controls mirrored: the stick on the right, the buttons on the left.
    bool leftHanded = false;

    bool operator==(const PlayerSettings&) const = default;
};

/// One setting's preference: its key, range and default (flags are ints 0 / 1 with range 0..1).
struct SettingInfo {
    /// The preference key.
    const char* key;
    /// The smallest and largest valid value.
    float min, max;
    /// The value when the key is missing or bad.
    float def;
    /// Stored as an int 0 / 1 rather than a float.
    bool flag;
};

/// Every setting, in the order of PlayerSettings.
std::span<const SettingInfo> settingInfos();
/// The setting stored under `key`; nullptr when no setting has that key.
const SettingInfo* settingInfo(std::string_view key);

/// The settings in `prefs`, each missing or bad one at its default (nothing logged).
PlayerSettings readSettings(const Prefs& prefs);
/// Stores `value` (clamped to the setting's range; a flag is stored as 0 or 1); false for an unknown key
/// or a value that is not finite.
bool writeSetting(Prefs& prefs, std::string_view key, float value);
/// Replaces each stored setting of the wrong type or out of its range by its default, logging one error
/// per key; returns how many were replaced.
int repairSettings(Prefs& prefs);

}  // namespace engine
