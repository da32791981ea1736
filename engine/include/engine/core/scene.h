#pragma once
// A loaded scene: its objects in file order, find by tag and name, and the per-scene lists the frame
// loop walks (behaviours in a stable order, pending starts, pending destructions).

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"

namespace engine {

class Behaviour;
class Component;
class Engine;

/// Scene-wide settings read by the renderer, physics and navigation.
struct SceneSettings {
    /// Exponential distance fog on or off; default off.
    bool fog = false;
    /// The fog's colour (also the clear colour while fog is on).
    Color fogColor{0.5f, 0.5f, 0.5f, 1.f};
    /// Per metre: visibility falls as exp(-density × distance); below 0 counts as 0.
    float fogDensity = 0.01f;
    /// Metres/s² for rigid bodies and particles; default -9.81 on Y.
    Vec3 gravity{0.f, -9.81f, 0.f};
    /// Light every surface gets without a light source (rgb).
    Color ambient{0.2f, 0.2f, 0.2f, 1.f};
    /// Navigation-mesh build values (agent radius, height, max climb, max slope in degrees).
    float navAgentRadius = 0.5f, navAgentHeight = 2.f, navAgentClimb = 0.4f, navAgentSlope = 45.f;
    /// The virtual controls this scene shows on screen (names of buttons, "stick", "touchpad").
    std::vector<std::string> controls;
};

class Scene {
public:
    /// Made by the scene manager; `engine` is never nullptr.
    Scene(Engine* engine, std::string name, int buildIndex);
    /// Drops every object without running hooks (unloadAll runs them first).
    ~Scene();

    /// The scene's name (its file's name without .json).
    const std::string& name() const { return name_; }
    /// Its place in build.json; -1 for a scene that is not listed.
    int buildIndex() const { return buildIndex_; }
    /// The engine that runs the scene.
    Engine& engine() const { return *engine_; }
    /// The scene's settings (the loader fills them from "settings").
    SceneSettings& settings() { return settings_; }
    /// The scene's settings.
    const SceneSettings& settings() const { return settings_; }

    /// Makes a new root object (active) in this scene.
    GameObject& createObject(std::string name);
    /// Every object in creation order (including inactive ones and children).
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    /// First active object with the tag, or nullptr.
    GameObject* findWithTag(std::string_view tag) const;
    /// Every active object with the tag, in creation order (objects being destroyed left out).
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    /// First active object with the name, or nullptr. A "a/b" path looks up child b of a.
    GameObject* find(std::string_view name) const;
    /// The object with this scene-file id (active or not), or nullptr.
    GameObject* findByFileId(std::string_view id) const;
    /// First component of type T on an active object.
    template <class T>
    T* findComponent() const {
        for (auto& o : objects_)
            if (o->activeInHierarchy() && !o->destroyPending())
                if (T* c = o->getComponent<T>()) return c;
        return nullptr;
    }
    /// Every component of type T on active objects (or all, with `includeInactive`), in creation order.
    template <class T>
    std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if ((includeInactive || o->activeInHierarchy()) && !o->destroyPending())
                for (T* c : o->getComponents<T>()) out.push_back(c);
        return out;
    }

    /// Destroys at the end of this frame (children and components go with it).
    void destroy(GameObject& o);
    /// Destroys after `delay` scaled seconds.
    void destroy(GameObject& o, double delay);
    /// Removes one component at the end of this frame.
    void destroy(Component& c);

    // Engine internals.
    void registerBehaviour(Behaviour* b);
    /// Takes `b` out of the behaviour and hook lists (its destructor does).
    void unregisterBehaviour(Behaviour* b);
    /// Every behaviour on the scene's objects.
    std::vector<Behaviour*>& behaviours() { return behaviours_; }
    /// Behaviours with the hook overridden, in creation order (entries are null once removed).
    std::vector<Behaviour*>& hookList(int bit) { return hookLists_[bit]; }
    /// Behaviours whose start is due at the next activation phase.
    std::vector<Behaviour*>& pendingStarts() { return pendingStarts_; }
    /// Makes `o` findable by its file id (a later object with the same id wins).
    void indexFileId(GameObject* o);
    /// Runs due delayed destructions and the pending ones; returns how many objects went.
    int flushDestroyed(double now);
    /// Awakes every object (in creation order) and enables them: the first activation of a loaded scene.
    void activateAll();
    /// Runs onDisable/onDestroy for every object and drops them.
    void unloadAll();
    /// True once the scene has been activated (hooks run); false while it is being built.
    bool live() const { return live_; }

private:
    void destroyNow(GameObject* o);
    Engine* engine_;
    std::string name_;
    int buildIndex_;
    SceneSettings settings_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::unordered_map<std::string, GameObject*> byFileId_;
    std::vector<Behaviour*> behaviours_;
    std::vector<Behaviour*> hookLists_[4];
    int removedBehaviours_ = 0;
    std::vector<Behaviour*> pendingStarts_;
    void compactLists();
    std::vector<Ref<GameObject>> toDestroy_;
    std::vector<Ref<Component>> componentsToDestroy_;
    struct Delayed {
        double due;
        Ref<GameObject> obj;
    };
    std::vector<Delayed> delayed_;
    bool live_ = false;
    bool behavioursDirty_ = false;
};

}  // namespace engine
