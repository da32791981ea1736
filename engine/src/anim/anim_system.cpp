/*
 * Steps the animation components once a frame and loads the clip and controller libraries in which
 * they look up names. The components are held as Refs that read as null once their object is gone;
 * Animations are advanced before Animators, and a scene unload empties both lists while leaving
 * the libraries loaded. checkLibraries loads the same folders without an engine, to report clip
 * names that lead nowhere.
 */
#include <algorithm>

#include "engine/anim/module.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"

namespace engine {

void AnimSystem::loadLibraries(const std::string& scenesDir) {
    clips_.loadFolder(scenesDir, &errors_);
    controllers_.loadFolder(scenesDir, &errors_);
}

namespace {
template <class T>
void advanceAll(std::vector<Ref<T>>& list, float dt) {
    const std::size_t n = list.size();  // components woken during the step wait for the next frame
    std::size_t dead = 0;
    for (std::size_t i = 0; i < n; ++i) {
        T* c = list[i].get();
        if (!c) {
            ++dead;
            continue;
        }
        c->engine().guarded("animate", c, [&] { c->advance(dt); });
    }
    // Compacts only when more than 16 entries are gone and they make up over half the list: 20
    // gone of 30 are erased, 20 gone of 50 stay and are skipped.
    if (dead > 16 && dead * 2 > list.size())
        list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return r == nullptr; }),
                   list.end());
}
}  // namespace

void AnimSystem::animate(float dt, float) {
    advanceAll(animations_, dt);
    advanceAll(animators_, dt);
}

void AnimSystem::sceneUnloading(Scene&) {
    animations_.clear();
    animators_.clear();
}

namespace anim {

void registerTypes(Registry& reg) {
    reg.add<Animation>("Animation");
    reg.add<Animator>("Animator");
    reg.add<SceneSwitch>("SceneSwitch");
}

std::unique_ptr<System> makeSystem(Engine& e, const ModuleSettings& s) {
    auto sys = std::make_unique<AnimSystem>();
    // Read when a scene's Animation or Animator first asks: a run that animates nothing skips them.
    sys->loadLibrariesOnUse(s.scenesDir);
    // The service gets a plain pointer, while the returned unique_ptr owns the system.
    e.setService<AnimSystem>(sys.get());
    return sys;
}

std::vector<std::string> checkLibraries(const std::string& scenesDir) {
    AnimSystem sys;
    sys.loadLibraries(scenesDir);
    std::vector<std::string> out = sys.libraryErrors();
    for (const std::string& name : sys.controllers().names()) {
        auto c = sys.controllers().find(name);
        // A state may have an empty clip name; only a name that is given but not found is
        // reported.
        for (const AnimatorStateDef& s : c->states)
            if (!s.clip.empty() && !sys.clips().find(s.clip))
                out.push_back("animator library: controller '" + name + "', state '" + s.name + "': clip '" +
                              s.clip + "' is not in the clip library");
    }
    return out;
}

}  // namespace anim
}  // namespace engine
