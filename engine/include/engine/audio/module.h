#pragma once
// The audio module: clips (sound library), sources, mixers, and the system that advances playback and
// drives the output. Playback state is kept here, the same for every backend: SDL_mixer when a window
// runs and a sound device opens, a null backend headless or without a device.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"

namespace engine {
class Registry;
class TypeInfo;
struct ComponentEntry;

namespace audio_detail {
class Backend;
class SynthAhead;
}  // namespace audio_detail

class AudioSystem : public System {
public:
    /// `useDevice`: try SDL_mixer (falling back to the null backend when no device opens).
    explicit AudioSystem(bool useDevice);
    /// Closes the backend (and the sound device).
    ~AudioSystem() override;

    /// "sdl" or "null".
    const char* backendName() const;

    /// The clip named `name` (a synthesised one is made now on first use); nullptr when unknown.
    std::shared_ptr<const AudioClip> clip(std::string_view name) const;
    /// Adds `c` under its name, replacing any clip (or pending synth clip) of that name.
    void addClip(AudioClip c);
    /// Adds a clip synthesised from `synth` when it is first asked for.
    void addSynthClip(std::string name, const SynthParams& synth);
    /// Starts making the synthesised clips among `names` on a worker thread, so the frame that first asks
    /// for one finds it made (or waits only for the rest of it), shortest first; the ones among `first`
    /// go before anything queued, in that order. Names of other clips are ignored.
    void makeAhead(const std::vector<std::string>& names, const std::vector<std::string>& first = {});
    /// Seconds that clip() spent waiting for the worker, summed (benchmarks).
    double aheadWaitSeconds() const;
    /// Clips the worker has made so far.
    int madeAhead() const;
    /// The names of the clips the worker has made so far, in the order it made them.
    std::vector<std::string> madeAheadNames() const;
    /// Whether components of type `t` may name clips (a clip field, or a list that may hold them).
    static bool namesClips(const TypeInfo& t);
    /// Makes the synthesised clips a scene file names ahead as soon as it is read, before its objects are
    /// built, so the worker has the load's time: first the clips its enabled sources play on awake (in
    /// the load), in file order, then the rest shortest first (music a behaviour turns on at start too).
    void sceneRead(const std::vector<ComponentEntry>& components);
    /// The mixer named `name`; nullptr when there is none.
    AudioMixer* mixer(std::string_view name);
    /// Every mixer of the sound library, in the order read.
    std::vector<AudioMixer*> mixers() const;
    /// The mixer named `name`, made empty when there is none yet.
    AudioMixer& addMixer(std::string name);
    /// A mixer group that group() found.
    struct GroupRef {
        /// The mixer that holds the group (never nullptr).
        AudioMixer* mixer;
        /// Index of the group in that mixer.
        int group;
    };
    /// Resolves "Group" (first mixer that has it) or "Mixer/Group"; nullopt when unknown.
    std::optional<GroupRef> group(std::string_view path);
    /// Clips known, synthesised or not yet.
    std::size_t clipCount() const { return clips_.size() + synthPending_.size(); }

    /// Reads DIR/sounds.json and DIR/sounds/*.json: clips and mixers. Problems are logged and listed in
    /// libraryErrors(); broken entries are skipped, and so is a clip name another file already defined.
    void loadLibraries(const std::string& scenesDir);
    /// The problems loadLibraries found (also logged).
    const std::vector<std::string>& libraryErrors() const { return errors_; }

    /// Advances every source by `unscaledDt` seconds (sound plays on while the game is paused).
    void animate(float dt, float unscaledDt) override;
    /// Makes the synthesised clips the scene's components name (their clip fields) ahead.
    void sceneLoaded(Scene& s) override;
    /// Forgets every tracked source.
    void sceneUnloading(Scene&) override;
    /// In the background every sound is held where it is; back in the foreground the ones it held go on.
    void appEvent(AppEvent e) override;

    // Sources' access to the output.
    /// Advances `s` every frame from now on; destroyed sources drop out.
    void track(AudioSource* s) { sources_.push_back(s); }
    /// The output backend (SDL_mixer or null); never absent.
    audio_detail::Backend& backend() { return *backend_; }

private:
    bool loadFile(const std::string& path);
    mutable std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;
    mutable std::map<std::string, SynthParams, std::less<>> synthPending_;  // made on first use
    std::vector<std::unique_ptr<AudioMixer>> mixers_;
    std::vector<std::string> errors_;
    std::map<std::string, std::string, std::less<>> clipFiles_;  // the file each library clip came from
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioSource>> heldInBackground_;
    std::unique_ptr<audio_detail::Backend> backend_;
    std::unique_ptr<audio_detail::SynthAhead> ahead_;  // made on the first makeAhead
    std::vector<unsigned> mixerVersions_;
};

namespace audio {
/// Registers AudioSource.
void registerTypes(Registry& reg);
/// Makes the audio system (SDL_mixer unless `s.headless`) with the sound library of `s.scenesDir` read;
/// sets the AudioSystem service.
std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s);
/// Every problem of a scenes folder's sound library (file: JSON path: what is wrong). For `wardfive
/// validate`.
std::vector<std::string> checkLibraries(const std::string& scenesDir);
}  // namespace audio
}  // namespace engine
