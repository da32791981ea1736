// The sound library (sounds.json: clips and mixers), the per-frame advance of every source, and install.
#include <algorithm>
#include <filesystem>

#include "backend.h"
#include "engine/assets/assets.h"
#include "engine/audio/module.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/scene_io/scene_loader.h"
#include "synth_ahead.h"

namespace engine {
namespace fs = std::filesystem;

// Falls back to the null backend when no device is wanted or none could be opened. backend_ is
// therefore set from here on, and the sources use it without a test.
AudioSystem::AudioSystem(bool useDevice) {
    if (useDevice) backend_ = audio_detail::openSdlBackend();
    if (!backend_) backend_ = std::make_unique<audio_detail::NullBackend>();
}

// Defined here because destroying the unique_ptr members needs the full backend and SynthAhead
// types, which this file includes.
AudioSystem::~AudioSystem() = default;

const char* AudioSystem::backendName() const {
    return backend_->name();
}

// A name is either in clips_, ready to play, or in synthPending_, as parameters only. The first
// request moves it from one to the other, so later requests share the same clip. An unknown name
// gives null.
std::shared_ptr<const AudioClip> AudioSystem::clip(std::string_view name) const {
    auto it = clips_.find(name);
    if (it != clips_.end()) return it->second;
    // A synthesised clip is made the first time it is asked for, so start-up does not pay for them all
    // (unless the worker made it ahead).
    auto p = synthPending_.find(name);
    if (p == synthPending_.end()) return nullptr;
    std::shared_ptr<const AudioClip> made = ahead_ ? ahead_->take(name) : nullptr;
    if (!made) made = std::make_shared<const AudioClip>(synthesize(p->first, p->second));
    // Stored before the erase, since p->first goes away with the pending entry.
    clips_.emplace(p->first, made);
    synthPending_.erase(p);
    return made;
}

// Replaces a clip of the same name in whatever state it was, pending or made. Voices that play the
// old one keep it alive through their own shared pointer.
void AudioSystem::addClip(AudioClip c) {
    // Copied out, because c is moved from below while the name is still the key.
    std::string name = c.name;
    synthPending_.erase(name);
    if (ahead_) ahead_->forget(name);
    clips_[name] = std::make_shared<const AudioClip>(std::move(c));
}

// Only records the parameters; the samples are made on demand. The made clip and the worker's copy
// are dropped, or the next request would get the sound of the old parameters.
void AudioSystem::addSynthClip(std::string name, const SynthParams& synth) {
    clips_.erase(name);
    if (ahead_) ahead_->forget(name);
    synthPending_[std::move(name)] = synth;
}

// Hands pending clips to the worker, those in first ahead of the rest and in the order given.
// Names that are unknown, loaded from a file or already made are skipped, so callers can pass
// whatever they gathered.
void AudioSystem::makeAhead(const std::vector<std::string>& names, const std::vector<std::string>& first) {
    auto jobsOf = [this](const std::vector<std::string>& list) {
        std::vector<std::pair<std::string, SynthParams>> jobs;
        for (const auto& n : list)
            if (auto p = synthPending_.find(n); p != synthPending_.end())
                jobs.emplace_back(p->first, p->second);
        return jobs;
    };
    auto firstJobs = jobsOf(first);
    auto jobs = jobsOf(names);
    if (jobs.empty() && firstJobs.empty()) return;
    // Shortest first: the short ones (footsteps, hits) are ready within a frame or two; a long one asked for
    // before the worker reaches it is made by the caller, as it would be without the worker.
    std::stable_sort(jobs.begin(), jobs.end(), [](const auto& a, const auto& b) {
        // Length times rate is the number of samples to make, so 2 s at 22050 costs as much as 1 s
        // at 44100. Clips of equal cost keep their order.
        return double(a.second.length) * a.second.sampleRate < double(b.second.length) * b.second.sampleRate;
    });
    // The worker is made only when there is something to queue, which is why the other methods
    // test ahead_ first.
    if (!ahead_) ahead_ = std::make_unique<audio_detail::SynthAhead>();
    ahead_->queue(firstJobs, true);
    ahead_->queue(jobs);
}

double AudioSystem::aheadWaitSeconds() const {
    return ahead_ ? ahead_->waitedSeconds() : 0.0;
}

int AudioSystem::madeAhead() const {
    return ahead_ ? ahead_->madeByWorker() : 0;
}

std::vector<std::string> AudioSystem::madeAheadNames() const {
    return ahead_ ? ahead_->madeNames() : std::vector<std::string>{};
}

namespace {
// The strings of a clip field's value (a name, or a list of them).
void clipNames(const Value& v, std::vector<std::string>& out) {
    // Lists may be nested to any depth, but the members of an object are not looked into.
    if (v.kind == Value::Kind::String) out.push_back(v.s);
    for (const Value& x : v.items) clipNames(x, out);
}

// A field that may name clips: a clip, or a list (of clips, or of anything: only strings are taken).
bool namesClip(const FieldInfo& f) {
    return f.kind == FieldTraits<AudioClipRef>::kind || f.kind == "list";
}
}  // namespace

// True for a type with a list field even if that list holds no clips. That does no harm to
// makeAhead, which ignores names that are not pending.
bool AudioSystem::namesClips(const TypeInfo& t) {
    return std::any_of(t.fields.begin(), t.fields.end(), namesClip);
}

// Works from the parsed components, before their objects are needed, so the worker can start while
// the scene is still loading. Clips wanted during the load go in one list, and those that may be
// wanted later in the other.
void AudioSystem::sceneRead(const std::vector<ComponentEntry>& components) {
    if (synthPending_.empty()) return;
    std::vector<std::string> inLoad, names;
    for (const ComponentEntry& c : components) {
        if (c.type->type == typeid(AudioSource) && c.enabled) {
            // An enabled source that plays on awake asks for its clip inside the load: it goes first.
            const Value* awake = c.fields.member("playOnAwake");
            const bool playsOnAwake = awake && awake->kind == Value::Kind::Bool ? awake->b : true;  // default
            if (const Value* clip = c.fields.member("clip"); playsOnAwake && clip) {
                clipNames(*clip, inLoad);
                // The clip is already in the first list, so the general pass over the fields is
                // skipped for this source.
                continue;
            }
        }
        for (const auto& [field, value] : c.fields.members)
            if (const FieldInfo* f = c.type->field(field); f && namesClip(*f)) clipNames(value, names);
    }
    makeAhead(names, inLoad);
}

// Looks at the live components, so it also finds names that were set by defaults or by code and so
// were not in the scene's data. Clips made since sceneRead are no longer pending and drop out in
// makeAhead.
void AudioSystem::sceneLoaded(Scene& s) {
    const Registry* reg = s.engine().registry();
    if (!reg || synthPending_.empty()) return;
    std::vector<std::string> names;
    for (Component* c : s.findComponents<Component>(true)) {
        const TypeInfo* t = reg->typeOf(*c);
        if (!t) continue;
        for (const FieldInfo& f : t->fields)
            if (namesClip(f)) clipNames(f.get(*c), names);
    }
    makeAhead(names);
}

AudioMixer* AudioSystem::mixer(std::string_view name) {
    for (auto& m : mixers_)
        if (m->name == name) return m.get();
    return nullptr;
}

// The pointers stay good when mixers are added, since each mixer has its own allocation and only
// the list of pointers moves.
std::vector<AudioMixer*> AudioSystem::mixers() const {
    std::vector<AudioMixer*> out;
    for (auto& m : mixers_) out.push_back(m.get());
    return out;
}

// Returns the mixer that has the name if there is one, so a name stands for a single mixer.
AudioMixer& AudioSystem::addMixer(std::string name) {
    if (AudioMixer* m = mixer(name)) return *m;
    mixers_.push_back(std::make_unique<AudioMixer>());
    mixers_.back()->name = std::move(name);
    return *mixers_.back();
}

// "Main/Music" looks for the group Music in the mixer Main only, with no fallback. Plain "Music"
// takes the first mixer that has such a group, in the order they were added. Only the first slash
// divides, so "A/B/C" asks mixer A for a group called "B/C".
std::optional<AudioSystem::GroupRef> AudioSystem::group(std::string_view path) {
    if (auto slash = path.find('/'); slash != std::string_view::npos) {
        AudioMixer* m = mixer(path.substr(0, slash));
        auto g = m ? m->groupIndex(path.substr(slash + 1)) : std::nullopt;
        if (g) return GroupRef{m, *g};
        return std::nullopt;
    }
    for (auto& m : mixers_)
        if (auto g = m->groupIndex(path)) return GroupRef{m.get(), *g};
    return std::nullopt;
}

namespace {

// Logs a problem and adds it to the list behind errors, which must outlive the report. A line
// reads like "sounds.json: /clips/hit/wav: message", with the path inside the JSON in the middle.
struct Report {
    std::string file;
    std::vector<std::string>* errors;
    void operator()(const std::string& path, const std::string& msg) const {
        const std::string line = file + ": " + path + ": " + msg;
        log::error("Library error: " + line);
        errors->push_back(line);
    }
};

// A missing value is fine and leaves out at its default; only a value of another kind gives false.
bool num(const Value* v, float& out) {
    if (!v) return true;
    if (v->kind != Value::Kind::Number) return false;
    out = float(v->n);
    return true;
}

std::optional<SynthParams::Wave> waveFromName(std::string_view s) {
    if (s == "sine") return SynthParams::Wave::Sine;
    if (s == "square") return SynthParams::Wave::Square;
    if (s == "triangle") return SynthParams::Wave::Triangle;
    if (s == "saw") return SynthParams::Wave::Saw;
    if (s == "noise") return SynthParams::Wave::Noise;
    return std::nullopt;
}

// Carries on after a mistake, so one run reports all the bad keys and values it meets. The result
// is thrown away at the end if there was one.
std::optional<SynthParams> parseSynth(const Value& v, const std::string& path, const Report& r) {
    if (v.kind != Value::Kind::Object)
        return r(path, "expected {wave, freq, length, volume, attack, ...}"), std::nullopt;
    SynthParams s;
    bool ok = true;
    static const char* keys[] = {"wave",  "freq",    "freqEnd", "length",     "volume", "attack",
                                 "decay", "sustain", "release", "sampleRate", "seed",   "comment"};
    // An unknown key counts as a mistake, or a misspelt setting would quietly play with its
    // default.
    for (auto& member : v.members)
        if (const std::string& k = member.first;
            std::find_if(std::begin(keys), std::end(keys), [&](const char* n) { return k == n; }) ==
            std::end(keys))
            ok = false, r(path + "/" + k, "unknown key '" + k + "'");
    if (const Value* w = v.member("wave")) {
        auto wv = w->kind == Value::Kind::String ? waveFromName(w->s) : std::nullopt;
        if (!wv)
            ok = false,
            r(path + "/wave", "expected \"sine\", \"square\", \"triangle\", \"saw\" or \"noise\"");
        else
            s.wave = *wv;
    }
    // The range is tested on the default too when the key is absent. It is written as a negated
    // "inside" test, so a NaN fails as well.
    auto field = [&](const char* k, float& out, float lo, float hi) {
        if (!num(v.member(k), out) || !(out >= lo && out <= hi))
            ok = false,
            r(path + "/" + k, "expected a number from " + std::to_string(lo) + " to " + std::to_string(hi));
    };
    field("freq", s.freq, 0, 20000);
    field("freqEnd", s.freqEnd, 0, 20000);
    field("length", s.length, 0, 60);
    field("volume", s.volume, 0, 1);
    field("attack", s.attack, 0, 60);
    field("decay", s.decay, 0, 60);
    field("sustain", s.sustain, 0, 1);
    field("release", s.release, 0, 60);
    // Both go through float to share the same check. A float holds whole numbers exactly up to
    // 16777216, which is the limit for the seed. A fraction is cut off: a rate of 22050.5 becomes
    // 22050.
    float rate = float(s.sampleRate), seed = float(s.seed);
    field("sampleRate", rate, 8000, 96000);
    field("seed", seed, 0, 16777216);
    s.sampleRate = int(rate);
    s.seed = std::uint32_t(seed);
    if (!ok) return std::nullopt;
    return s;
}

}  // namespace

// Returns false when the file cannot be read, or when its root or its mixers are not an object. A
// mistake in one clip or mixer is reported and the others still load, so true does not mean free
// of errors; the list of errors tells that.
bool AudioSystem::loadFile(const std::string& file) {
    Report r{file, &errors_};
    std::string err;
    auto root = readJsonFile(file, &err);
    if (!root) return r("", err), false;
    if (root->kind != Value::Kind::Object)
        return r("", "expected an object with \"clips\" and \"mixers\""), false;
    for (auto& [k, v] : root->members)
        if (k != "clips" && k != "mixers" && k != "comment")
            r("/" + k, "unknown key '" + k + "' (expected clips, mixers)");
    if (const Value* clips = root->member("clips")) {
        if (clips->kind != Value::Kind::Object)
            r("/clips", "expected {NAME: {synth: {...}} or {wav: FILE}}");
        else
            for (auto& [name, c] : clips->members) {
                const std::string path = "/clips/" + name;
                // The first file to use a name keeps it, even if its definition turns out to be
                // wrong further down. The same file may define it again, so loading a library a
                // second time replaces its clips.
                if (auto [first, fresh] = clipFiles_.try_emplace(name, file);
                    !fresh && first->second != file) {
                    r(path, "clip '" + name + "' is already defined in " + first->second);
                    continue;
                }
                const Value* synth = c.kind == Value::Kind::Object ? c.member("synth") : nullptr;
                const Value* wav = c.kind == Value::Kind::Object ? c.member("wav") : nullptr;
                // Equal means both are there or neither is. An entry that is not an object has
                // neither and ends here too.
                if (bool(synth) == bool(wav)) {
                    r(path, "expected exactly one of {\"synth\": {...}} or {\"wav\": FILE}");
                    continue;
                }
                if (synth) {
                    if (auto s = parseSynth(*synth, path + "/synth", r)) addSynthClip(name, *s);
                    continue;
                }
                if (wav->kind != Value::Kind::String) {
                    r(path + "/wav", "expected a file name (relative to this library file)");
                    continue;
                }
                std::string werr;
                // The WAV path starts from the library's own folder: "click.wav" in
                // "data/sounds/ui.json" is read from "data/sounds/click.wav". Unlike a synthesised
                // clip, it is read and decoded right away.
                auto clip = loadWav(name, (fs::path(file).parent_path() / wav->s).string(), &werr);
                if (!clip)
                    r(path + "/wav", werr);
                else
                    addClip(std::move(*clip));
            }
    }
    if (const Value* mixers = root->member("mixers")) {
        if (mixers->kind != Value::Kind::Object)
            return r("/mixers", "expected {NAME: {groups, exposed}}"), false;
        for (auto& [name, m] : mixers->members) {
            const std::string path = "/mixers/" + name;
            const Value* groups = m.kind == Value::Kind::Object ? m.member("groups") : nullptr;
            if (!groups || groups->kind != Value::Kind::Array) {
                r(path + "/groups", "expected a list of groups [{name, parent, volume}], parents first");
                continue;
            }
            // Built on the side and moved into place at the end, so a mixer of that name already
            // in use is never seen half filled.
            AudioMixer mix;
            mix.name = name;
            for (std::size_t i = 0; i < groups->items.size(); ++i) {
                const std::string gp = path + "/groups/" + std::to_string(i);
                const Value& g = groups->items[i];
                const Value* gn = g.kind == Value::Kind::Object ? g.member("name") : nullptr;
                const Value* parent = gn ? g.member("parent") : nullptr;
                float db = 0;
                if (!gn || gn->kind != Value::Kind::String || gn->s.empty()) {
                    r(gp, "expected {name, parent, volume}");
                    continue;
                }
                if (mix.groupIndex(gn->s)) r(gp + "/name", "duplicate group '" + gn->s + "'");
                // A volume of the wrong kind is reported and the group stays at 0 dB.
                if (!num(g.member("volume"), db)) r(gp + "/volume", "expected decibels");
                std::string parentName;
                // A parent has to be listed earlier, so a group cannot end up above itself. If the
                // parent is wrong, the group is still added, without one.
                if (parent) {
                    if (parent->kind != Value::Kind::String || !mix.groupIndex(parent->s))
                        r(gp + "/parent", "expected the name of a group listed before this one");
                    else
                        parentName = parent->s;
                }
                mix.addGroup(gn->s, parentName, db);
            }
            // Read after the groups, since a parameter can only be tied to a group that is already
            // in the mixer.
            if (const Value* ex = m.member("exposed")) {
                if (ex->kind != Value::Kind::Object)
                    r(path + "/exposed", "expected {PARAMETER: GROUP}");
                else
                    for (auto& [param, g] : ex->members)
                        if (g.kind != Value::Kind::String || !mix.expose(param, g.s))
                            r(path + "/exposed/" + param, "expected the name of one of the groups");
            }
            // The contents are replaced inside the existing object, so pointers that mixer() gave
            // out stay valid. When two files define the same mixer, the later one wins.
            AudioMixer& dst = addMixer(name);
            dst = std::move(mix);
        }
    }
    return true;
}

// Loads sounds.json first and then the files of the sounds folder by name. The order matters
// because the first file to define a clip keeps it, and sorting makes that the same on every
// machine. A file that fails does not stop the rest.
void AudioSystem::loadLibraries(const std::string& dir) {
    std::vector<std::string> files;
    const fs::path one = fs::path(dir) / "sounds.json";
    if (assets::isFile(one.string())) files.push_back(one.string());
    std::vector<std::string> more;
    for (const auto& file : assets::list((fs::path(dir) / "sounds").string()))
        if (fs::path(file).extension() == ".json") more.push_back((fs::path(dir) / "sounds" / file).string());
    std::sort(more.begin(), more.end());
    files.insert(files.end(), more.begin(), more.end());
    for (auto& f : files) loadFile(f);
}

// Uses unscaled time, because the sounds themselves run on at normal speed when game time is
// slowed or stopped.
void AudioSystem::animate(float, float unscaledDt) {
    // A change in the number of mixers counts as a move as well, since an output that named no
    // group before may find one now.
    bool mixerMoved = mixerVersions_.size() != mixers_.size();
    mixerVersions_.resize(mixers_.size());
    for (std::size_t i = 0; i < mixers_.size(); ++i)
        if (mixerVersions_[i] != mixers_[i]->version())
            mixerVersions_[i] = mixers_[i]->version(), mixerMoved = true;
    // The count is fixed up front, and the loop goes by index, so a source registered while it
    // runs can wait for the next frame without upsetting it.
    const std::size_t n = sources_.size();
    std::size_t dead = 0;
    for (std::size_t i = 0; i < n; ++i) {
        AudioSource* s = sources_[i].get();
        if (!s) {
            ++dead;
            continue;
        }
        s->engine().guarded("audio", s, [&] {
            s->advance(unscaledDt);
            if (mixerMoved) s->applyGains();
        });
    }
    // Dead entries are cleared only when there are more than 16 and they outnumber the living: 21
    // of 40 are cleared, 20 of 40 are left for now. That spares moving the list for each destroyed
    // source.
    if (dead > 16 && dead * 2 > sources_.size())
        sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](auto& r) { return r == nullptr; }),
                       sources_.end());
}

// Both lists go together, so returning to the foreground later does not resume sources of a scene
// that is gone.
void AudioSystem::sceneUnloading(Scene&) {
    sources_.clear();
    heldInBackground_.clear();
}

// Going to the background pauses the sources that are not paused and remembers them. Coming back
// resumes just those, so a sound the game had paused itself stays paused.
void AudioSystem::appEvent(AppEvent e) {
    if (e == AppEvent::Background) {
        for (auto& s : sources_)
            if (s && !s->isPaused()) {
                s->pause();
                // A source with no voices is still not paused after pause(), so it is not
                // remembered.
                if (s->isPaused()) heldInBackground_.push_back(s);
            }
    } else if (e == AppEvent::Foreground) {
        for (auto& s : heldInBackground_)
            if (s) s->unpause();
        heldInBackground_.clear();
    }
}

namespace audio {

void registerTypes(Registry& reg) {
    reg.add<AudioSource>("AudioSource");
}

// The libraries are loaded before the system becomes reachable as a service. The engine gets a
// plain pointer while the caller gets the ownership, so the returned system has to live as long as
// the service is used.
std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s) {
    auto sys = std::make_unique<AudioSystem>(!s.headless);
    sys->loadLibraries(s.scenesDir);
    e.setService<AudioSystem>(sys.get());
    return sys;
}

// Loads the libraries into a throwaway system that opens no device. WAV files are really decoded,
// while synthesised clips only have their parameters checked. An empty list means nothing was
// reported.
std::vector<std::string> checkLibraries(const std::string& scenesDir) {
    AudioSystem sys(false);
    sys.loadLibraries(scenesDir);
    return sys.libraryErrors();
}

}  // namespace audio
}  // namespace engine
