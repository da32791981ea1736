#pragma once
// The audio mixer asset: groups (Master, Music, SoundEffect...) with volumes in decibels, each under a
// parent, and exposed float parameters by name that set a group's volume. Sources send their sound to a
// group; what a source plays at is its volume times the gains of its group and every group above it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/registry.h"

namespace engine {

class AudioMixer {
public:
    struct Group {
        /// The group's name (groupIndex finds the first of a name).
        std::string name;
        /// Index of the parent group; -1 for a top group.
        int parent = -1;
        /// Decibels; 0 = unchanged, -80 and below = silent.
        float volumeDb = 0;
    };

    /// The mixer's name in the sound library.
    std::string name;

    /// Adds a group under `parent` (a group name; "" for a top group). Returns its index.
    int addGroup(std::string group, std::string_view parent = {}, float volumeDb = 0);
    /// Makes `param` set the volume of `group`; false when there is no such group.
    bool expose(std::string param, std::string_view group);

    /// Sets an exposed parameter (decibels, passed through unchanged); false (logged) for an unknown name.
    bool setFloat(std::string_view param, float value);
    /// The value of an exposed parameter; nullopt for an unknown name.
    std::optional<float> getFloat(std::string_view param) const;

    /// Index of the group named `group`; nullopt when there is none.
    std::optional<int> groupIndex(std::string_view group) const;
    /// The groups in the order added.
    const std::vector<Group>& groups() const { return groups_; }
    /// Linear gain of a group and all its parents (0 dB = 1; -80 dB and below = silent).
    float gain(int group) const;
    /// Bumped on every change of a volume (the audio system re-applies gains when it moves).
    unsigned version() const { return version_; }

private:
    std::vector<Group> groups_;
    std::vector<std::pair<std::string, int>> exposed_;
    unsigned version_ = 0;
};

/// Decibels to a linear gain: 10^(dB/20); -80 dB and below give 0.
float dbToGain(float db);

/// A mixer named in a scene file (the "audioMixer" field of a settings behaviour).
class AudioMixerRef {
public:
    /// No mixer.
    AudioMixerRef() = default;
    /// The library mixer `name`, looked up at each use.
    explicit AudioMixerRef(std::string name) : name_(std::move(name)) {}
    /// The mixer name ("" when unset).
    const std::string& name() const { return name_; }
    /// The mixer, or nullptr when unset or unknown.
    AudioMixer* get() const;
    /// Throws MissingReference when unset or unknown.
    AudioMixer* operator->() const;

private:
    std::string name_;
};

template <>
struct FieldTraits<AudioMixerRef> {
    /// A mixer name in scene files; null clears it.
    static constexpr const char* kind = "mixer";
    /// False with `err` for anything but a string or null.
    static bool set(AudioMixerRef& dst, const Value& v, std::string* err);
    /// The name, or null when unset.
    static Value get(const AudioMixerRef& src);
};

}  // namespace engine
