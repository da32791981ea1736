/*
 * Plays one main clip and a bounded list of overlapping one-shots for a game object. Starting a
 * sound makes a voice, which ties a clip to a backend handle and keeps its own position; the audio
 * system then calls advance to move those positions and drop voices that have ended. The position
 * kept here, not the backend, decides when a sound is over. Loudness goes one way, from volume,
 * one-shot scale and mixer group through gainOf to the backend. Sources register with the system
 * through track, and disabling or destroying one stops its sounds.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "backend.h"
#include "engine/audio/module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

namespace {
// One-shots beyond this many on one source drop the oldest (a clip asked for every frame stays bounded).
constexpr std::size_t kMaxOneShots = 32;
}  // namespace

// AudioSystem::sceneRead looks up "clip" and "playOnAwake" by these texts, so a rename here has to
// be made there too.
void AudioSource::describe(Describe& d) {
    d.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("output", &AudioSource::output)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop)
        .op("Pause", &AudioSource::pause)
        .op("UnPause", &AudioSource::unpause);
}

AudioSystem* AudioSource::system() const {
    return engine().service<AudioSystem>();
}

// The flag is set only once a system was found, so a source enabled without one tries again at its
// next play.
void AudioSource::track() {
    if (tracked_) return;
    if (AudioSystem* s = system()) {
        s->track(this);
        tracked_ = true;
    }
}

// A vol of 0 or more marks the event as a one-shot and records the scale; a negative one leaves
// both out.
void AudioSource::emit(const char* ev, const std::string& clipName, float vol) {
    Trace& t = engine().trace();
    if (!t.enabled()) return;
    if (vol >= 0)
        t.emit(ev, {{"object", gameObject().name()}, {"clip", clipName}, {"oneShot", true}, {"volume", vol}});
    else
        t.emit(ev, {{"object", gameObject().name()}, {"clip", clipName}});
}

// Volume 0.8, scale 0.5 and a group gain of 0.5 give 0.2. A scale above 1 can make up for a low
// volume, but the result stops at 1. An output that names no known group leaves the gain as it is
// rather than silencing the source.
float AudioSource::gainOf(const Voice& v) const {
    float g = std::clamp(volume, 0.f, 1.f) * std::max(v.scale, 0.f);
    if (!output.empty()) {
        AudioSystem* s = system();
        auto grp = s ? s->group(output) : std::nullopt;
        if (grp) g *= grp->mixer->gain(grp->group);
    }
    return std::clamp(g, 0.f, 1.f);
}

// Brings voices that are already running up to date; a new voice gets its gain when it starts.
void AudioSource::applyGains() {
    AudioSystem* s = system();
    if (!s) return;
    if (main_) s->backend().setGain(main_->backend, gainOf(*main_));
    for (Voice& v : oneShots_) s->backend().setGain(v.backend, gainOf(v));
}

bool AudioSource::canPlay() {
    if (isActiveAndEnabled()) return true;
    const std::string msg =
        "AudioSource on '" + gameObject().name() + "' cannot play while its object is off";
    log::errorOnce(msg, msg);
    return false;
}

// Starts the main clip from the beginning, replacing one that is running without a "sound.stop"
// event. A missing clip is logged, not thrown, and returns before the running voice is touched.
void AudioSource::play() {
    if (!canPlay()) return;
    track();
    auto c = clip.get();
    if (!c) {
        const std::string msg = "AudioSource on '" + gameObject().name() + "': " +
                                (clip.name().empty() ? std::string("no clip set")
                                                     : "no clip '" + clip.name() + "' in the sound library");
        log::errorOnce(msg, msg);
        return;
    }
    AudioSystem* s = system();
    if (main_ && s) s->backend().stop(main_->backend);
    main_ = std::make_unique<Voice>();
    main_->clip = c;
    main_->fresh = true;
    if (s) main_->backend = s->backend().start(c, 0, loop, gainOf(*main_));
    emit("sound.play", c->name);
}

void AudioSource::playOneShot(const AudioClipRef& c, float volumeScale) {
    auto p = c.get();
    if (!p)
        throw MissingReference(c.name().empty()
                                   ? std::string("playOneShot: the audio clip is not set")
                                   : "playOneShot: no clip '" + c.name() + "' in the sound library");
    playOneShot(std::move(p), volumeScale);
}

// A null clip throws even when the source is off, because that test comes before canPlay.
void AudioSource::playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
    if (!c) throw MissingReference("playOneShot: the audio clip is not set");
    if (!canPlay()) return;
    track();
    AudioSystem* s = system();
    // New voices are added at the back, so the front one is the oldest.
    if (oneShots_.size() >= kMaxOneShots) {
        if (s) s->backend().stop(oneShots_.front().backend);
        oneShots_.erase(oneShots_.begin());
    }
    Voice v;
    v.clip = c;
    v.scale = volumeScale;
    v.fresh = true;
    if (s) v.backend = s->backend().start(c, 0, false, gainOf(v));
    oneShots_.push_back(std::move(v));
    emit("sound.play", c->name, volumeScale);
}

void AudioSource::stop() {
    AudioSystem* s = system();
    if (main_) {
        if (s) s->backend().stop(main_->backend);
        // Copied first, because the reset may free the clip that holds the name.
        const std::string name = main_->clip->name;
        main_.reset();
        emit("sound.stop", name);
    }
    for (Voice& v : oneShots_)
        if (s) s->backend().stop(v.backend);
    oneShots_.clear();
}

void AudioSource::pause() {
    AudioSystem* s = system();
    bool changed = false;
    auto hold = [&](Voice& v) {
        if (v.paused) return;
        v.paused = changed = true;
        if (s) s->backend().pause(v.backend);
    };
    if (main_) hold(*main_);
    for (Voice& v : oneShots_) hold(v);
    // One event covers the whole source. Without a main voice, changed can only have come from a
    // one-shot, so front() exists.
    if (changed) emit("sound.pause", main_ ? main_->clip->name : oneShots_.front().clip->name);
}

void AudioSource::unpause() {
    AudioSystem* s = system();
    bool changed = false;
    auto go = [&](Voice& v) {
        if (!v.paused) return;
        v.paused = false;
        changed = true;
        if (s) s->backend().resume(v.backend);
    };
    if (main_) go(*main_);
    for (Voice& v : oneShots_) go(v);
    if (changed) emit("sound.unpause", main_ ? main_->clip->name : oneShots_.front().clip->name);
}

// Looks at the main voice only, while isPaused also counts one-shots.
bool AudioSource::isPlaying() const {
    return main_ && !main_->paused;
}

bool AudioSource::isPaused() const {
    if (main_ && main_->paused) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), [](const Voice& v) { return v.paused; });
}

double AudioSource::time() const {
    return main_ ? main_->pos : 0.0;
}

// Seeks the main voice by starting it anew at the position. On a 2 s clip, 5 s becomes 1 s when
// looping and 2 s when not; negative times become 0.
void AudioSource::setTime(double seconds) {
    if (!main_) return;
    const double len = main_->clip->length();
    main_->pos = len > 0 ? std::clamp(seconds, 0.0, len) : 0.0;
    if (loop && len > 0) main_->pos = std::fmod(std::max(seconds, 0.0), len);
    if (AudioSystem* s = system()) {
        s->backend().stop(main_->backend);
        main_->backend = s->backend().start(main_->clip, main_->pos, loop, gainOf(*main_));
        // start sets the new voice going, so a paused source has to pause it again.
        if (main_->paused) s->backend().pause(main_->backend);
    }
}

void AudioSource::advance(double dt) {
    AudioSystem* s = system();
    if (main_ && !main_->paused) {
        // The first advance after a start adds no time, so a sound begun earlier in the same frame
        // is not charged for that frame.
        if (main_->fresh)
            main_->fresh = false;
        else
            main_->pos += dt;
        const double len = main_->clip->length();
        // A looping clip of length 0 cannot wrap, so it takes the other branch and ends at once.
        if (loop && len > 0) {
            main_->pos = std::fmod(main_->pos, len);
        } else if (main_->pos >= len) {
            if (s) s->backend().stop(main_->backend);
            const std::string name = main_->clip->name;
            main_.reset();
            emit("sound.end", name);
        }
    }
    // The index stays put after an erase, because the next voice has moved into that place.
    for (std::size_t i = 0; i < oneShots_.size();) {
        Voice& v = oneShots_[i];
        if (!v.paused) {
            if (v.fresh)
                v.fresh = false;
            else
                v.pos += dt;
        }
        if (v.pos >= v.clip->length()) {
            if (s) s->backend().stop(v.backend);
            oneShots_.erase(oneShots_.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }
    // volume is a plain field with no setter to notice a change, so it is compared with the value
    // last sent.
    if (appliedVolume_ != volume) {
        appliedVolume_ = volume;
        applyGains();
    }
}

void AudioSource::onEnable() {
    track();
    // Set before play, which passes the current gain itself, so the next advance does not send it
    // again.
    appliedVolume_ = volume;
    if (playOnAwake && !clip.empty()) play();
}

void AudioSource::onDisable() {
    // The voices are dropped, not held: enabling the source again starts its clip from the
    // beginning, and only with playOnAwake set.
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

}  // namespace engine
