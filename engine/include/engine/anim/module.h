#pragma once
// The animation module: legacy clips (Animation), state-machine animators (Animator), the scene-switch
// behaviour for clip events (SceneSwitch), and the system that advances them.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"

namespace engine {
class Registry;

/// Advances every Animation and Animator of the active scene in the animation phase; holds the clip and
/// controller libraries (the Engine service components find them through).
class AnimSystem : public System {
public:
    /// The clip library (clips.json and clips/*.json).
    ClipLibrary& clips() {
        readDeferred();
        return clips_;
    }
    /// The animator library (animators.json and animators/*.json).
    ControllerLibrary& controllers() {
        readDeferred();
        return controllers_;
    }
    /// Problems found while reading the libraries (also logged).
    const std::vector<std::string>& libraryErrors() {
        readDeferred();
        return errors_;
    }
    /// Reads the libraries of a scenes folder (clips.json, animators.json and their folders).
    void loadLibraries(const std::string& scenesDir);
    /// As loadLibraries, when the libraries are first asked for: a run whose scenes animate nothing
    /// never reads them.
    void loadLibrariesOnUse(const std::string& scenesDir) { deferredDir_ = scenesDir; }

    /// Advances `a` every frame from now on (its awake calls this); destroyed ones drop out.
    void track(Animation* a) { animations_.push_back(a); }
    /// Advances `a` every frame from now on (its awake calls this); destroyed ones drop out.
    void track(Animator* a) { animators_.push_back(a); }

    /// Advances the Animations, then the Animators, by `dt` scaled seconds (unscaledDt unused).
    void animate(float dt, float unscaledDt) override;
    /// Forgets every tracked component.
    void sceneUnloading(Scene&) override;

private:
    void readDeferred() {
        if (!deferredDir_) return;
        const std::string dir = std::move(*deferredDir_);
        deferredDir_.reset();
        loadLibraries(dir);
    }
    std::optional<std::string> deferredDir_;
    ClipLibrary clips_;
    ControllerLibrary controllers_;
    std::vector<std::string> errors_;
    std::vector<Ref<Animation>> animations_;
    std::vector<Ref<Animator>> animators_;
};

namespace anim {
/// Registers Animation, Animator and SceneSwitch.
void registerTypes(Registry& reg);
/// Makes the animation system, the libraries of `s.scenesDir` read on first use; sets the AnimSystem
/// service.
std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s);
/// Every problem of a scenes folder's clip and animator libraries (file: JSON path: what is wrong),
/// including state clips missing from the clip library. For `wardfive validate`.
std::vector<std::string> checkLibraries(const std::string& scenesDir);
}  // namespace anim
}  // namespace engine
