/*
 * Turns a tree of mixer groups with volumes in decibels into linear gains, and lets callers change
 * chosen volumes by parameter name. Groups sit in one vector, and both parents and exposed
 * parameters refer to them by index, so a parent has to be added before its children and a group
 * before it is exposed. Adding a group or setting a volume raises version_. A mixer reference
 * holds just a name and looks the mixer up in the current engine at each use.
 */
#include <cmath>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/module.h"
#include "engine/core/log.h"

namespace engine {

float dbToGain(float db) {
    // Negated so that NaN is silent too, as are -80 dB and below. Above that, 0 dB gives 1 and -20
    // dB gives 0.1.
    if (!(db > -80.f)) return 0.f;
    return std::pow(10.f, db / 20.f);
}

// Returns the new group's index. An unknown parent is not an error: the group becomes a root with
// parent -1.
int AudioMixer::addGroup(std::string group, std::string_view parent, float volumeDb) {
    int p = -1;
    if (!parent.empty())
        if (auto i = groupIndex(parent)) p = *i;
    groups_.push_back({std::move(group), p, volumeDb});
    ++version_;
    return static_cast<int>(groups_.size()) - 1;
}

bool AudioMixer::expose(std::string param, std::string_view group) {
    auto g = groupIndex(group);
    if (!g) return false;
    exposed_.emplace_back(std::move(param), *g);
    return true;
}

std::optional<int> AudioMixer::groupIndex(std::string_view group) const {
    for (std::size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].name == group) return static_cast<int>(i);
    return std::nullopt;
}

bool AudioMixer::setFloat(std::string_view param, float value) {
    for (auto& [p, g] : exposed_)
        if (p == param) {
            // Stored in decibels and unclamped, so getFloat() returns exactly what was set.
            groups_[g].volumeDb = value;
            ++version_;
            if (Engine* e = Engine::current(); e && e->trace().enabled())
                e->trace().emit("mixer.set", {{"mixer", name}, {"param", param}, {"value", value}});
            return true;
        }
    const std::string msg =
        "Audio mixer '" + name + "' has no exposed parameter '" + std::string(param) + "'";
    // The message is its own key, so each mixer and parameter pair is reported separately.
    log::errorOnce(msg, msg);
    return false;
}

std::optional<float> AudioMixer::getFloat(std::string_view param) const {
    for (auto& [p, g] : exposed_)
        if (p == param) return groups_[g].volumeDb;
    return std::nullopt;
}

// Multiplies the gains up the parent chain: -20 dB under a parent at -20 dB gives 0.1 * 0.1 =
// 0.01. The guard ends the walk if parents form a loop, and an index outside the groups gives 1.
float AudioMixer::gain(int group) const {
    float g = 1;
    for (int i = group, guard = 0; i >= 0 && i < int(groups_.size()) && guard < 64;
         i = groups_[i].parent, ++guard)
        g *= dbToGain(groups_[i].volumeDb);
    return g;
}

AudioMixer* AudioMixerRef::get() const {
    if (name_.empty()) return nullptr;
    Engine* e = Engine::current();
    AudioSystem* sys = e ? e->service<AudioSystem>() : nullptr;
    return sys ? sys->mixer(name_) : nullptr;
}

// Throws where get() returns nullptr, so code that can do without the mixer should test get().
AudioMixer* AudioMixerRef::operator->() const {
    AudioMixer* m = get();
    if (!m)
        throw MissingReference(name_.empty() ? std::string("the audio mixer reference is not set")
                                             : "no audio mixer '" + name_ + "' in the sound library");
    return m;
}

// Any string is accepted, since the name is resolved only on use. On a wrong kind `dst` keeps its
// value.
bool FieldTraits<AudioMixerRef>::set(AudioMixerRef& dst, const Value& v, std::string* err) {
    if (v.kind == Value::Kind::Null) {
        dst = AudioMixerRef();
        return true;
    }
    if (v.kind != Value::Kind::String) {
        if (err) *err = "expected the name of a mixer in the sound library";
        return false;
    }
    dst = AudioMixerRef(v.s);
    return true;
}

Value FieldTraits<AudioMixerRef>::get(const AudioMixerRef& src) {
    return src.name().empty() ? Value{} : Value::string(src.name());
}

}  // namespace engine
