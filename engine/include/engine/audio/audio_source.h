#pragma once
// A sound emitter on a scene object: one main clip (play, stop, pause, unpause, position) plus one-shots
// laid over it. Sound runs in real time: pausing the game through the time scale does not stop it.
//
//   audio->playOneShot(chaseSound, 0.7f);
//   if (range) bg->unpause(); else bg->pause();

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    /// Registers the scene fields (clip, volume, loop, playOnAwake, output) and operations.
    static void describe(Describe& d);

    // --- scene fields ---
    AudioClipRef clip;
    /// 0..1.
    float volume = 1;
    /// Starts the clip over at its end instead of stopping.
    bool loop = false;
    /// Starts the clip whenever the object is switched on.
    bool playOnAwake = true;
    /// Mixer group ("Music", or "MixerName/Music"; "" = straight to the output).
    std::string output;

    /// Plays the clip from its start (restarts it when it is already playing). A source whose object is
    /// off or that is disabled does not play (logged).
    void play();
    /// Stops the clip and every one-shot of this source.
    void stop();
    /// Holds the clip and the one-shots where they are.
    void pause();
    /// Goes on from where pause() held them; nothing when not paused.
    void unpause();
    /// The clip is playing and not paused (one-shots do not count).
    bool isPlaying() const;
    /// The clip or a one-shot is held by pause().
    bool isPaused() const;
    /// Position of the clip in seconds (0 when stopped).
    double time() const;
    /// Moves the clip's position (wrapped into its length).
    void setTime(double seconds);
    /// Plays `c` once over whatever plays, at volume × `volumeScale`. Throws MissingReference when `c` is
    /// unset or not in the sound library.
    void playOneShot(const AudioClipRef& c, float volumeScale = 1);
    /// The same for a clip made in code (nullptr throws); at most 32 one-shots sound, a 33rd cuts the oldest.
    void playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale = 1);
    /// One-shots still sounding.
    int activeOneShots() const { return static_cast<int>(oneShots_.size()); }

    /// Plays the clip when playOnAwake and a clip is set.
    void onEnable() override;
    /// Stops the clip and the one-shots.
    void onDisable() override;
    /// Stops the clip and the one-shots.
    void onDestroy() override;

    // Engine internals: one playing sound.
    struct Voice {
        /// The clip it plays (never nullptr).
        std::shared_ptr<const AudioClip> clip;
        /// Position in seconds.
        double pos = 0;
        /// A one-shot's volumeScale; 1 for the main clip.
        float scale = 1;
        /// The backend's id for the voice.
        int backend = -1;
        /// Held by pause().
        bool paused = false;
        bool fresh = true;  // started this frame: its position starts moving next frame
    };
    /// Advances positions by `dt` real seconds; ends one-shots and unlooped clips that ran out.
    void advance(double dt);
    /// Gain of a voice: volume × scale × the output group's gain.
    float gainOf(const Voice& v) const;
    /// Sends every voice's gainOf to the backend (after a mixer or volume change).
    void applyGains();

private:
    AudioSystem* system() const;
    bool canPlay();
    void track();
    void emit(const char* ev, const std::string& clipName, float vol = -1);
    std::unique_ptr<Voice> main_;
    std::vector<Voice> oneShots_;
    float appliedVolume_ = 1;
    bool tracked_ = false;
};

}  // namespace engine
