#pragma once
// Volume sliders wired to the mixer's exposed parameters, and music that plays only inside a zone.

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "game/common/zone.h"

namespace game {

/// Sets the mixer's exposed volumes from the settings panel's sliders, passing each value unchanged.
class AudioManager final : public engine::Behaviour {
public:
    engine::AudioMixerRef audioMixer;

    static void describe(engine::Describe& d);
    void SetMasterVolume(float volume);
    void SetMusicVolume(float volume);
    void SetSoundEffectVolume(float volume);
};

/// Resumes `bg` every frame while the player is inside the zone and pauses it otherwise, so the music
/// goes on from where it stopped each time the player comes back.
class rangeMusic final : public Zone {
public:
    rangeMusic() : Zone(ZoneKind::Flag) {}
    engine::Ref<engine::AudioSource> bg;

    static void describe(engine::Describe& d);
    void update() override;

private:
    bool* zoneFlag() override { return &range; }
    bool range = false;
};

}  // namespace game
