/*
 * Decides which scene is active and when it changes. loadScene just records a name, and
 * loadSceneAsync builds a second scene beside the active one, a step per stepAsync call.
 * applyPending then makes the change, so a script asking for a load is not torn down in the middle
 * of its own call. Both ways, and loadNow, end in switchTo, which builds the new scene if needed,
 * unloads the old one and activates the new.
 */
#include "engine/core/scene_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

SceneManager::SceneManager(Engine* engine) : engine_(engine) {}

SceneManager::~SceneManager() {
    async_.reset();
    if (active_) {
        // Systems hear of the unload while the scene's objects still exist, so they can let go of
        // them.
        for (System* sys : engine_->systems()) sys->sceneUnloading(*active_);
        active_->unloadAll();
        active_.reset();
    }
}

std::optional<int> SceneManager::buildIndexOf(const std::string& name) const {
    auto it = std::find(build_.begin(), build_.end(), name);
    if (it == build_.end()) return std::nullopt;
    return static_cast<int>(it - build_.begin());
}

void SceneManager::loadScene(const std::string& name) {
    Trace& t = engine_->trace();
    if (t.enabled()) t.emit("scene.request", {{"name", name}});
    // An empty build list turns the check off, and then any name is accepted.
    if (!build_.empty() && !buildIndexOf(name)) {
        log::error(
            "Scene '" + name +
            "' couldn't be loaded because it has not been added to the build list (scenes/build.json)");
        return;
    }
    // One name is kept, so the last request before applyPending wins.
    pending_ = name;
}

void SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size())) {
        log::error("Cannot load scene: build index " + std::to_string(buildIndex) +
                   " is out of range (the build list has " + std::to_string(build_.size()) + " scenes)");
        return;
    }
    loadScene(build_[buildIndex]);
}

// The returned operation is never null; a load that cannot begin is reported through its failed
// flag.
std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size()) || !source_) {
        log::error("Cannot load scene asynchronously: build index " + std::to_string(buildIndex) +
                   " is out of range (the build list has " + std::to_string(build_.size()) + " scenes)");
        op->failed = true;
        return op;
    }
    const std::string& name = build_[buildIndex];
    Trace& t = engine_->trace();
    if (t.enabled()) t.emit("scene.request", {{"name", name}, {"async", true}});
    auto a = std::make_unique<Async>();
    a->name = name;
    a->op = op;
    a->builder = source_->open(name);
    a->scene = std::make_unique<Scene>(engine_, name, buildIndex);
    if (!a->builder) {
        op->failed = true;
        return op;
    }
    async_ = std::move(a);  // a newer asynchronous load replaces an unfinished one
    return op;
}

void SceneManager::stepAsync() {
    if (!async_ || !async_->builder) return;
    // The step gives the share built so far, or nothing on failure. A share of 0.5 is reported as
    // 0.45, and a complete build as 0.9.
    auto p = async_->builder->step(*async_->scene, false);
    if (!p) {
        async_->op->failed = true;
        async_.reset();
        return;
    }
    // Loading reports at most 0.9 until the scene is switched to.
    async_->op->progress = std::min(0.9f, *p * 0.9f);
    // Dropping the builder is the sign that the scene is complete: applyPending waits for it to be
    // null.
    if (*p >= 1.f) async_->builder.reset();
}

void SceneManager::applyPending() {
    // A plain request goes before a finished asynchronous one, and a successful switch then
    // discards the latter.
    if (pending_) {
        const std::string name = *pending_;
        // Cleared before the switch, so a loadScene made by a hook of the new scene is kept for
        // the next call.
        pending_.reset();
        switchTo(name, nullptr);
        return;
    }
    if (async_ && !async_->builder && async_->op->allowSceneActivation) {
        // Moved out first, because switchTo resets async_ and would otherwise destroy the entry
        // whose operation is still to be updated.
        std::unique_ptr<Async> a = std::move(async_);
        if (switchTo(a->name, std::move(a->scene))) {
            a->op->progress = 1.f;
            a->op->isDone = true;
        } else {
            a->op->failed = true;
        }
    }
}

bool SceneManager::loadNow(const std::string& name) {
    return switchTo(name, nullptr);
}

bool SceneManager::switchTo(const std::string& name, std::unique_ptr<Scene> prebuilt) {
    std::unique_ptr<Scene> next = std::move(prebuilt);
    if (!next) {
        if (!source_) {
            log::error("Cannot load scene '" + name + "': no scene source");
            return false;
        }
        auto builder = source_->open(name);
        if (!builder) return false;  // the source logged why
        // A scene that is not in the build list gets index -1.
        const int index = buildIndexOf(name).value_or(-1);
        next = std::make_unique<Scene>(engine_, name, index);
        auto done = builder->step(*next, true);
        // The new scene is complete before the old one is touched, so a failed load leaves the
        // current scene running.
        if (!done || *done < 1.f) return false;
    }
    if (active_) {
        for (System* sys : engine_->systems()) sys->sceneUnloading(*active_);
        active_->unloadAll();
        active_.reset();
    }
    async_.reset();
    active_ = std::move(next);
    // Reset ahead of activateAll, so the first hooks of the new scene already read zero.
    engine_->mutableTime().timeSinceLevelLoad = 0;
    Trace& t = engine_->trace();
    if (t.enabled()) t.emit("scene.loaded", {{"name", name}, {"index", active_->buildIndex()}});
    active_->activateAll();
    for (System* sys : engine_->systems()) sys->sceneLoaded(*active_);
    for (auto& fn : switched_) fn(*active_);
    return true;
}

}  // namespace engine
