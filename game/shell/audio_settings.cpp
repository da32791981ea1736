/*
 * Forwards slider values to named mixer parameters, and pauses or resumes a music source from a
 * zone flag that is read each frame.
 */
#include "game/shell/audio_settings.h"

namespace game {

void AudioManager::describe(engine::Describe& d) {
    d.field("audioMixer", &AudioManager::audioMixer)
        .op("SetMasterVolume", &AudioManager::SetMasterVolume)
        .op("SetMusicVolume", &AudioManager::SetMusicVolume)
        .op("SetSoundEffectVolume", &AudioManager::SetSoundEffectVolume);
}

// The string must match the mixer's exposed parameter exactly; the compiler cannot check it.
void AudioManager::SetMasterVolume(float volume) {
    audioMixer->setFloat("MasterVolume", volume);
}
void AudioManager::SetMusicVolume(float volume) {
    audioMixer->setFloat("MusicVolume", volume);
}
void AudioManager::SetSoundEffectVolume(float volume) {
    audioMixer->setFloat("SoundEffectVolume", volume);
}

void rangeMusic::describe(engine::Describe& d) {
    d.field("bg", &rangeMusic::bg);
}

void rangeMusic::update() {
    // The Zone base reaches `range` through zoneFlag().
    if (range)
        bg->unpause();
    else
        bg->pause();
}

}  // namespace game
