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
template <class T>
constexpr std::uint8_t hookBitsOf();

class GameObject : public Object {
public:
    GameObject(Scene* scene, std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string t) { tag_ = std::move(t); }
    bool compareTag(std::string_view t) const { return tag_ == t; }
    /// The id the object had in its scene file ("" for objects made in code).
    const std::string& fileId() const { return fileId_; }
    void setFileId(std::string id) { fileId_ = std::move(id); }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene& scene() const { return *scene_; }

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
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Engine internals.
    bool awoken() const { return awoken_; }
    bool destroyPending() const { return destroyPending_; }
    void markDestroyPending() { destroyPending_ = true; }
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
