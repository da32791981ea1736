/*
 * Plays named clips on one object, one clip at a time. The states are built from the clip names on
 * first use; play marks one of them as playing, and advance then moves its clock each frame, poses
 * the hierarchy and fires the events passed on the way. A clip that wraps as Once ends there by
 * itself, while others run until stop or another play. SceneSwitch stands apart and offers scene
 * loading and quitting as named operations.
 */
#include "engine/anim/animation.h"

#include <cmath>

#include "engine/anim/module.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "fire_events.h"

namespace engine {

void Animation::describe(Describe& d) {
    d.field("clip", &Animation::clip)
        .field("clips", &Animation::clips)
        .field("playAutomatically", &Animation::playAutomatically)
        .op("Play", &Animation::Play)
        .op("Stop", &Animation::Stop);
}

void Animation::ensureStates() {
    if (built_) return;
    // Set before the loop because state() below calls ensureStates again, which would otherwise
    // recurse without end.
    built_ = true;
    AnimSystem* sys = engine().service<AnimSystem>();
    std::vector<std::string> names = clips;
    // The default clip gets a state even when the list leaves it out. With clip "walk" and the
    // entry "walk=hero_walk" it is added here too, but the loop drops it because a state "walk"
    // exists by then.
    if (!clip.empty() && std::find(names.begin(), names.end(), clip) == names.end()) names.push_back(clip);
    for (const std::string& entry : names) {
        // "walk=hero_walk" makes a state "walk" that plays the library clip "hero_walk". Without
        // '=' the whole entry serves as both names. Of entries with the same state name, the first
        // one found in the library wins.
        const auto eq = entry.find('=');
        const std::string n = entry.substr(0, eq);
        const std::string lib = eq == std::string::npos ? entry : entry.substr(eq + 1);
        if (state(n)) continue;
        auto c = sys ? sys->clips().find(lib) : nullptr;
        if (!c) {
            log::error("Animation on '" + gameObject().name() + "': no clip '" + lib +
                       "' in the clip library");
            continue;
        }
        auto s = std::make_unique<AnimationState>();
        s->name_ = n;
        s->clip_ = std::move(c);
        states_.push_back(std::move(s));
    }
}

void Animation::addClip(std::shared_ptr<const AnimClip> c, std::string name) {
    if (!c) return;
    ensureStates();
    if (name.empty()) name = c->name;
    if (AnimationState* s = state(name)) {
        // Swaps the clip inside the existing state, so pointers to the state stay valid and its
        // clock and playing flag carry on. The targets have to go because they are cached by the
        // old clip's curve groups.
        s->clip_ = std::move(c);
        s->targets_.clear();
        return;
    }
    auto s = std::make_unique<AnimationState>();
    s->name_ = std::move(name);
    s->clip_ = std::move(c);
    states_.push_back(std::move(s));
}

AnimationState* Animation::state(std::string_view name) {
    ensureStates();
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

const std::vector<std::unique_ptr<AnimationState>>& Animation::states() {
    ensureStates();
    return states_;
}

void Animation::awake() {
    ensureStates();
    // play() comes through here as well, so the flag keeps the component from being tracked twice
    // and then advanced twice a frame.
    if (!tracked_)
        if (AnimSystem* sys = engine().service<AnimSystem>()) sys->track(this), tracked_ = true;
}

void Animation::onEnable() {
    if (playAutomatically && !clip.empty()) play(clip);
}

void Animation::emitStop(const AnimationState& s, const char* why) {
    Trace& t = engine().trace();
    if (t.enabled()) t.emit("clip.stop", {{"object", gameObject().name()}, {"clip", s.name_}, {"why", why}});
}

bool Animation::play(std::string_view name) {
    awake();
    AnimationState* s = state(name);
    if (!s) {
        const std::string what =
            "Animation on '" + gameObject().name() + "' has no clip '" + std::string(name) + "'";
        log::errorOnce(what, what);
        return false;
    }
    // Counts each request that finds its state, including one that changes nothing because the
    // state is already playing; such a request does not restart the clip.
    ++s->requests_;
    if (s->playing_) return true;
    for (auto& o : states_)
        if (o->playing_) {
            o->playing_ = false;
            emitStop(*o, "replaced");
        }
    s->playing_ = true;
    s->fresh_ = true;
    s->time = 0;
    s->targets_.clear();  // found again, so objects moved by scripts since the last play start from there
    Trace& t = engine().trace();
    if (t.enabled()) t.emit("clip.play", {{"object", gameObject().name()}, {"clip", s->name_}});
    return true;
}

bool Animation::play() {
    if (clip.empty()) {
        const std::string what = "Animation on '" + gameObject().name() + "' has no default clip";
        log::errorOnce(what, what);
        return false;
    }
    return play(clip);
}

void Animation::stop() {
    for (auto& s : states_)
        if (s->playing_) {
            s->playing_ = false;
            s->time = 0;
            emitStop(*s, "stop");
        }
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = state(name); s && s->playing_) {
        s->playing_ = false;
        s->time = 0;
        emitStop(*s, "stop");
    }
}

// Looks only at states already built and does not build them, so the answer is false before the
// first use.
bool Animation::isPlaying() const {
    for (auto& s : states_)
        if (s->playing_) return true;
    return false;
}

bool Animation::isPlaying(std::string_view name) const {
    for (auto& s : states_)
        if (s->name_ == name) return s->playing_;
    return false;
}

void Animation::advance(float dt) {
    if (!isActiveAndEnabled()) return;
    std::vector<const ClipEvent*> due;
    const std::size_t n = states_.size();  // an event may add clips: they wait for the next frame
    for (std::size_t i = 0; i < n; ++i) {
        // The reference survives an event that adds clips: the vector may move its pointers, but
        // each state stays where it is.
        AnimationState& s = *states_[i];
        if (!s.playing_) continue;
        const bool fresh = s.fresh_;
        s.fresh_ = false;
        const double from = s.time;
        // The first step after play leaves the clock at 0, so the opening pose is shown and events
        // at time 0 are due. With dt 0.1 and speed 2 the steps sample 0, then 0.2.
        if (!fresh) s.time += double(dt) * s.speed;
        const WrapMode mode = s.effectiveWrap();
        const std::shared_ptr<const AnimClip> clipHeld = s.clip_;  // events may replace the state's clip
        const AnimClip& c = *clipHeld;
        // The pose is written before the events fire, so their handlers see the object as it is at
        // this time.
        sampleClip(c, gameObject(), wrapTime(c, mode, s.time), s.targets_);
        due.clear();
        anim_detail::dueEvents(c, mode, from, s.time, fresh, due);
        const bool ended = mode == WrapMode::Once && s.time >= c.length;
        // Cleared before the events fire, so that one which plays this same clip again restarts it
        // instead of meeting the early return in play().
        if (ended) s.playing_ = false;
        for (const ClipEvent* e : due) anim_detail::fireEvent(gameObject(), c, *e);
        if (ended) emitStop(s, "end");
    }
}

void SceneSwitch::describe(Describe& d) {
    d.op("LoadScene", &SceneSwitch::LoadScene)
        .op("LoadBuildIndex", &SceneSwitch::LoadBuildIndex)
        .op("ReloadScene", &SceneSwitch::ReloadScene)
        .op("Quit", &SceneSwitch::Quit);
}

void SceneSwitch::LoadScene(std::string name) {
    scenes().loadScene(name);
}
void SceneSwitch::LoadBuildIndex(int index) {
    scenes().loadScene(index);
}
void SceneSwitch::ReloadScene() {
    scenes().loadScene(scene().name());
}
void SceneSwitch::Quit() {
    engine().quit();
}

}  // namespace engine
