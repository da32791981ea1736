#pragma once
// Audio clips: PCM samples decoded from a WAV file or synthesised from a short description (a tone or
// noise with an envelope), kept by name in the sound library (sounds.json beside the scene files).
// Behaviour fields of type AudioClipRef name a clip in scene files: "chaseSound": "monsterChase".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

struct AudioClip {
    /// The sound library name.
    std::string name;
    /// Frames per second (Hz).
    int sampleRate = 22050;
    /// Interleaved channels per frame (1 mono, 2 stereo).
    int channels = 1;
    /// Interleaved samples, -1..1.
    std::vector<float> samples;

    /// Samples per channel; 0 when channels <= 0.
    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
    /// Seconds.
    double length() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }
};

/// A synthesised clip: a waveform at a frequency (sweeping to `freqEnd` when set) shaped by an
/// attack-decay-sustain-release envelope.
struct SynthParams {
    enum class Wave : std::uint8_t { Sine, Square, Triangle, Saw, Noise };
    /// The waveform; default Sine.
    Wave wave = Wave::Sine;
    float freq = 440;                                                     ///< Hz (noise: ignored)
    float freqEnd = 0;                                                    ///< Hz at the end; 0 = no sweep
    float length = 0.5f;                                                  ///< seconds
    float volume = 0.5f;                                                  ///< peak amplitude, 0..1
    float attack = 0.01f, decay = 0.05f, sustain = 0.7f, release = 0.1f;  ///< seconds, level, seconds
    /// Hz, clamped to 8000..96000 (length is clamped to 0..60 s).
    int sampleRate = 22050;
    std::uint32_t seed = 1;  ///< noise generator seed (the same seed gives the same samples)
};

/// Renders `synth` as a mono clip named `name`.
AudioClip synthesize(std::string name, const SynthParams& synth);
/// Decodes RIFF/WAVE PCM (8, 16, 24 or 32-bit integer, 32-bit float; any channel count); nullopt with
/// `error` set for anything else or a truncated file.
std::optional<AudioClip> decodeWav(std::string name, const std::vector<std::uint8_t>& bytes,
                                   std::string* error);
/// Reads `path` through the asset layer and decodes it; errors are prefixed with the path.
std::optional<AudioClip> loadWav(std::string name, const std::string& path, std::string* error);

/// A clip named in a scene file; resolved through the sound library when used.
class AudioClipRef {
public:
    /// No clip (empty()).
    AudioClipRef() = default;
    /// The library clip `name`, looked up by get() (kept once found).
    explicit AudioClipRef(std::string name) : name_(std::move(name)) {}
    /// A clip made in code; its name is the clip's.
    explicit AudioClipRef(std::shared_ptr<const AudioClip> clip)
        : name_(clip ? clip->name : ""), clip_(std::move(clip)) {}
    /// The clip name ("" when unset).
    const std::string& name() const { return name_; }
    /// True when no clip is named or given.
    bool empty() const { return name_.empty() && !clip_; }
    /// The clip, or nullptr when unset or not in the sound library.
    std::shared_ptr<const AudioClip> get() const;

private:
    std::string name_;
    mutable std::shared_ptr<const AudioClip> clip_;
};

template <>
struct FieldTraits<AudioClipRef> {
    /// A clip name in scene files; null clears it.
    static constexpr const char* kind = "audioclip";
    /// False with `err` for anything but a string or null (an unknown name is found only at use).
    static bool set(AudioClipRef& dst, const Value& v, std::string* err);
    /// The name, or null when unset.
    static Value get(const AudioClipRef& src);
};

}  // namespace engine
