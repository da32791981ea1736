/*
 * Keeps the player's settings valid by checking them against one table of keys, ranges and
 * defaults. Reads and repairs share one check that yields NaN for an unusable value: reading then
 * substitutes the default and leaves the storage alone, while repairing writes the default back.
 * Writes look the key up in the same table and clamp before storing.
 */
#include "engine/prefs/settings.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/prefs/prefs.h"

namespace engine {
namespace {

// Each row is key, minimum, maximum, default and whether it is an on/off flag. readSettings picks
// rows by position, so a row added or moved here must be matched there.
constexpr SettingInfo kSettings[] = {
    {"musicVolume", -80.f, 0.f, 0.f, false},     {"effectsVolume", -80.f, 0.f, 0.f, false},
    {"lookSensitivity", 0.25f, 3.f, 1.f, false}, {"lookInvert", 0.f, 1.f, 0.f, true},
    {"captionSize", 0.75f, 1.25f, 1.f, false},    {"brightness", 0.5f, 2.f, 1.f, false},
    {"postEffects", 0.f, 1.f, 1.f, true},        {"leftHanded", 0.f, 1.f, 0.f, true},
};

// The stored value of `s`, or nullopt-like NaN when missing, of the wrong type or out of range.
float stored(const Prefs& p, const SettingInfo& s) {
    if (!p.hasKey(s.key)) return NAN;
    float v;
    if (s.flag) {
        // INT_MIN is neither 0 nor 1, so getting this fallback back counts as a bad value.
        const int i = p.getInt(s.key, INT_MIN);
        if (i != 0 && i != 1) return NAN;
        v = static_cast<float>(i);
    } else {
        v = p.getFloat(s.key, NAN);
    }
    if (!std::isfinite(v) || v < s.min || v > s.max) return NAN;
    return v;
}

float valueOf(const Prefs& p, const SettingInfo& s) {
    const float v = stored(p, s);
    return std::isnan(v) ? s.def : v;
}

void store(Prefs& p, const SettingInfo& s, float v) {
    if (s.flag)
        p.setInt(s.key, v >= 0.5f ? 1 : 0);
    else
        p.setFloat(s.key, v);
}

}  // namespace

std::span<const SettingInfo> settingInfos() {
    return kSettings;
}

const SettingInfo* settingInfo(std::string_view key) {
    for (const SettingInfo& s : kSettings)
        if (key == s.key) return &s;
    return nullptr;
}

PlayerSettings readSettings(const Prefs& p) {
    PlayerSettings r;
    r.musicVolume = valueOf(p, kSettings[0]);
    r.effectsVolume = valueOf(p, kSettings[1]);
    r.lookSensitivity = valueOf(p, kSettings[2]);
    r.lookInvert = valueOf(p, kSettings[3]) != 0.f;
    r.captionSize = valueOf(p, kSettings[4]);
    r.brightness = valueOf(p, kSettings[5]);
    r.postEffects = valueOf(p, kSettings[6]) != 0.f;
    r.leftHanded = valueOf(p, kSettings[7]) != 0.f;
    return r;
}

bool writeSetting(Prefs& p, std::string_view key, float value) {
    const SettingInfo* s = settingInfo(key);
    // NaN is refused here because std::clamp would pass it through into the store.
    if (!s || !std::isfinite(value)) return false;
    // An out-of-range value is pulled in, not refused: captionSize 2 is stored as 1.25, and a flag
    // given 0.3 is stored as 0.
    store(p, *s, std::clamp(value, s->min, s->max));
    return true;
}

int repairSettings(Prefs& p) {
    int n = 0;
    for (const SettingInfo& s : kSettings) {
        // A missing key is no fault: it stays missing and isn't counted.
        if (!p.hasKey(s.key) || !std::isnan(stored(p, s))) continue;
        std::ostringstream msg;
        msg << "Preferences: the setting \"" << s.key << "\" holds a bad value (";
        if (s.flag)
            msg << "0 or 1";
        else
            msg << "a number from " << s.min << " to " << s.max;
        msg << " expected); it goes back to its default " << s.def;
        log::error(msg.str());
        store(p, s, s.def);
        ++n;
    }
    return n;
}

}  // namespace engine
