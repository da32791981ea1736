#pragma once
// The legacy animation component: holds clips by name from the clip library and plays them on its object.
// Playing a clip that is already playing neither restarts nor rewinds it; playing another one stops the
// others. Clips advance in scaled time (they freeze at time scale 0) in the frame's animation phase, and
// their events fire there.
//
//   anim->play("FadeOut_12");          // a fade panel
//   anim->state("opendoor")->wrapMode = WrapMode::Once;

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/component.h"

namespace engine {

class Engine;

/// One clip held by an Animation, with its own clock.
class AnimationState {
public:
    /// The name the clip is held under (play() takes it).
    const std::string& name() const { return name_; }
    /// The library clip (never absent).
    const AnimClip& clip() const { return *clip_; }
    /// The clip's length in seconds.
    float length() const { return clip_->length; }
    /// Whether the clip is playing now.
    bool playing() const { return playing_; }
    /// How many times play() asked for this clip, including asks while it already played (tests read it).
    int requestCount() const { return requests_; }
    /// Seconds since the clip was started (not wrapped).
    double time = 0;
    /// Multiplies the frame time.
    float speed = 1;
    /// Default = the clip's own mode.
    WrapMode wrapMode = WrapMode::Default;
    /// wrapMode, or the clip's own mode for Default.
    WrapMode effectiveWrap() const { return wrapMode == WrapMode::Default ? clip_->wrap : wrapMode; }
    /// time / length.
    float normalizedTime() const { return clip_->length > 0 ? float(time / clip_->length) : 1.f; }

private:
    friend class Animation;
    std::string name_;
    std::shared_ptr<const AnimClip> clip_;
    bool playing_ = false;
    int requests_ = 0;
    bool fresh_ = false;  // started since the last advance: sample at 0, fire events at 0
    std::vector<ClipTarget> targets_;
};

class Animation : public Component {
public:
    /// Registers the scene fields and the Play and Stop operations.
    static void describe(Describe& d);

    // --- scene fields ---
    /// The default clip (`play()` plays it).
    std::string clip;
    /// Every clip this component holds, by library name (the default clip is added when missing). An entry
    /// "NAME=LIBRARY" holds the library clip LIBRARY under the name NAME, so scripts that play "a1" in two
    /// scenes can each get their own clip: "a1=finale_walk".
    std::vector<std::string> clips;
    /// Plays the default clip when the object is switched on.
    bool playAutomatically = true;

    /// Plays the named clip from its start, stopping the others; a clip already playing goes on
    /// untouched. False (logged) when this component has no such clip.
    bool play(std::string_view name);
    /// Plays the default clip; false when there is none.
    bool play();
    /// Stops every clip (the last sampled values stay on the objects).
    void stop();
    /// Stops the named clip and sets its time to 0; nothing when it is not playing.
    void stop(std::string_view name);
    /// Whether any held clip plays.
    bool isPlaying() const;
    /// Whether the named clip plays; false for a clip not held.
    bool isPlaying(std::string_view name) const;
    /// The state of a held clip, or nullptr.
    AnimationState* state(std::string_view name);
    /// Every held clip: those of `clips` in order, then the default clip when `clips` lacks it.
    const std::vector<std::unique_ptr<AnimationState>>& states();
    /// Holds a clip built in code under `name` (or the clip's name).
    void addClip(std::shared_ptr<const AnimClip> c, std::string name = {});

    /// Operations for UI buttons and clip events: "Play" (a clip name), "Stop".
    void Play(std::string name) { play(name); }
    /// stop() under its operation name.
    void Stop() { stop(); }

    /// Resolves the held clips from the library (missing ones are logged).
    void awake() override;
    /// Plays the default clip when playAutomatically.
    void onEnable() override;

    // Engine internals: advances playing clips by `dt` scaled seconds and fires their events.
    void advance(float dt);

private:
    void ensureStates();
    void emitStop(const AnimationState& s, const char* why);
    std::vector<std::unique_ptr<AnimationState>> states_;
    bool built_ = false;
    bool tracked_ = false;
};

/// Scene switches for clip events and UI buttons: a fade clip's end event calls one of these by name.
class SceneSwitch : public Behaviour {
public:
    /// Registers LoadScene, LoadBuildIndex, ReloadScene and Quit.
    static void describe(Describe& d);
    /// Loads a scene by name at the end of the frame.
    void LoadScene(std::string name);
    /// Loads the scene with this build index at the end of the frame.
    void LoadBuildIndex(int index);
    /// Reloads the active scene.
    void ReloadScene();
    /// Quits the application.
    void Quit();
};

}  // namespace engine
