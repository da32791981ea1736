#pragma once
// A scene object: name, tag, active flag, transform with parent and children, and its components.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Scene;
/// The HookBits T overrides (defined in component.h).
template <class T>
constexpr std::uint8_t hookBitsOf();

class GameObject : public Object {
public:
    /// Made by Scene, which owns it; `scene` is never nullptr. Starts active, tag "Untagged".
    GameObject(Scene* scene, std::string name);
    /// Destroys the components in reverse order of attachment.
    ~GameObject() override;

    /// The display name (not unique; fileId is the scene file's id).
    const std::string& name() const { return name_; }
    /// Renames the object.
    void setName(std::string n) { name_ = std::move(n); }
    /// The tag; default "Untagged".
    const std::string& tag() const { return tag_; }
    /// Sets the tag (findWithTag sees it at once).
    void setTag(std::string t) { tag_ = std::move(t); }
    /// Whether the tag is exactly `t`.
    bool compareTag(std::string_view t) const { return tag_ == t; }
    /// The id the object had in its scene file ("" for objects made in code).
    const std::string& fileId() const { return fileId_; }
    /// Sets the scene-file id; Scene::findByFileId sees it once the scene indexes it (the loader does).
    void setFileId(std::string id) { fileId_ = std::move(id); }

    /// The object's transform (every object has one).
    Transform& transform() { return transform_; }
    /// The object's transform.
    const Transform& transform() const { return transform_; }
    /// The scene that owns the object.
    Scene& scene() const { return *scene_; }

    /// The object's own active flag; default true.
    bool activeSelf() const { return activeSelf_; }
    /// Active and all parents active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switches the object on or off. Switching on wakes its components (awake once, then onEnable);
    /// switching off calls onDisable and stops the routines of its behaviours.
    void setActive(bool on);

    /// Adds a component of type T (constructed with `args`), owned by this object.
    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *c;
        attach(std::move(c), hookBitsOf<T>());
        return ref;
    }
    /// Adds an already constructed component (the scene loader's path). `hooks` are the HookBits the
    /// type overrides (see hookBitsOf), so the frame loop skips hooks a class leaves empty.
    Component& attach(std::unique_ptr<Component> c, std::uint8_t hooks = 63 /* HookAll */);
    /// First component of type T (or derived), or nullptr.
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) return p;
        return nullptr;
    }
    /// Every component of type T (or derived), in order of attachment.
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = dynamic_cast<T*>(c.get())) out.push_back(p);
        return out;
    }
    /// First component of type T on this object or its descendants (active ones unless `includeInactive`).
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    /// Every component in order of attachment.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Engine internals.
    /// Whether its components have had awake.
    bool awoken() const { return awoken_; }
    /// Whether the scene's destroy was called on it or an ancestor (it goes at the end of the frame).
    bool destroyPending() const { return destroyPending_; }
    /// Marks the object as being destroyed (Scene::destroy does, for the whole subtree).
    void markDestroyPending() { destroyPending_ = true; }
    /// Destroys `c` at once; nothing when `c` is not on this object.
    void removeComponent(Component* c);
    /// Recomputes activeInHierarchy after a change of this object or a parent, running the hooks.
    void refreshActive(bool parentActive);

private:
    friend class Scene;
    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    std::string fileId_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool awoken_ = false;
    bool destroyPending_ = false;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy_)
        if (T* p = getComponent<T>()) return p;
    for (Transform* ch : transform_.children())
        if (T* p = ch->gameObject().getComponentInChildren<T>(includeInactive)) return p;
    return nullptr;
}

}  // namespace engine
