/*
 * Owns the game objects of a scene and looks them up by name, path, tag or file id. Until
 * activateAll runs, created objects stay inactive; after it, createObject activates them at once.
 * Destruction takes two steps: destroy queues the request, and flushDestroyed later runs the hooks
 * and frees the objects. Behaviours sit in one general list and four hook lists, where
 * unregistering leaves a null, so a walk over them must skip nulls until compactLists closes the
 * gaps at the end of a flush.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

Scene::Scene(Engine* engine, std::string name, int buildIndex)
    : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
    live_ = false;
    // Children before parents is not needed: components only unregister from this scene's lists.
    objects_.clear();
}

GameObject& Scene::createObject(std::string name) {
    objects_.push_back(std::make_unique<GameObject>(this, std::move(name)));
    GameObject& o = *objects_.back();
    if (live_) o.refreshActive(true);
    return o;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (auto& o : objects_)
        if (o->activeInHierarchy() && !o->destroyPending() && o->tag() == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->activeInHierarchy() && !o->destroyPending() && o->tag() == tag) out.push_back(o.get());
    return out;
}

// Accepts a plain name or a path such as "Room/Door/Knob". Objects that are inactive or waiting to
// be destroyed are passed over when looking for a plain name or the first part.
GameObject* Scene::find(std::string_view name) const {
    const auto slash = name.find('/');
    if (slash == std::string_view::npos) {
        for (auto& o : objects_)
            if (o->activeInHierarchy() && !o->destroyPending() && o->name() == name) return o.get();
        return nullptr;
    }
    // A path: the first part names an active root-or-any object, the rest walks its children.
    GameObject* cur = find(name.substr(0, slash));
    std::string_view rest = name.substr(slash + 1);
    // For "Room/Door/Knob", rest goes "Door/Knob", "Knob", empty. A part with no matching child
    // makes cur null and ends the walk, and a trailing slash leaves rest empty, so "Room/" gives
    // Room itself.
    while (cur && !rest.empty()) {
        const auto next = rest.find('/');
        const std::string_view part = rest.substr(0, next);
        GameObject* found = nullptr;
        for (Transform* ch : cur->transform().children())
            if (ch->gameObject().name() == part) found = &ch->gameObject();
        cur = found;
        rest = next == std::string_view::npos ? std::string_view{} : rest.substr(next + 1);
    }
    // Children are matched by name alone on the way down, so whether the result is active is
    // tested here.
    return cur && cur->activeInHierarchy() ? cur : nullptr;
}

GameObject* Scene::findByFileId(std::string_view id) const {
    auto it = byFileId_.find(std::string(id));
    return it == byFileId_.end() ? nullptr : it->second;
}

// Objects without a file id are left out, and a later object with the same id takes over the
// entry.
void Scene::indexFileId(GameObject* o) {
    if (!o->fileId().empty()) byFileId_[o->fileId()] = o;
}

namespace {
void markTree(GameObject& o) {
    o.markDestroyPending();
    for (Transform* ch : o.transform().children()) markTree(ch->gameObject());
}
}  // namespace

// The whole subtree is marked at once, so tag and name searches stop returning it before the
// flush. Just the top object is queued, since destroyNow walks down to the children itself.
void Scene::destroy(GameObject& o) {
    if (o.destroyPending()) return;
    markTree(o);
    toDestroy_.emplace_back(&o);
}

void Scene::destroy(GameObject& o, double delay) {
    if (delay <= 0) return destroy(o);
    const double due = engine_->time().time + delay;
    // A request falling due after one already pending for the object changes nothing; keeping one
    // entry stops a script that asks every frame from growing the list.
    for (Delayed& d : delayed_)
        if (d.obj == &o) {
            // The earliest time wins: with 5 s pending, a request for 3 s moves it to 3, and one
            // for 8 s changes nothing.
            d.due = std::min(d.due, due);
            return;
        }
    delayed_.push_back(Delayed{due, Ref<GameObject>(&o)});
}

void Scene::destroy(Component& c) {
    componentsToDestroy_.emplace_back(&c);
}

// Bit n of hooks puts the behaviour in hookLists_[n]: hooks of 5 means lists 0 and 2. hookIndex
// remembers the position so that unregisterBehaviour needs no search there.
void Scene::registerBehaviour(Behaviour* b) {
    behaviours_.push_back(b);
    for (int bit = 0; bit < 4; ++bit)
        if (b->hooks & (1 << bit)) {
            b->hookIndex[bit] = static_cast<std::uint32_t>(hookLists_[bit].size());
            hookLists_[bit].push_back(b);
        }
}

// Entries are set to null rather than erased, because erasing would shift the positions that other
// behaviours hold in hookIndex and disturb a loop running over the list. UINT32_MAX stands for
// "not in this list".
void Scene::unregisterBehaviour(Behaviour* b) {
    for (int bit = 0; bit < 4; ++bit)
        if (b->hookIndex[bit] != UINT32_MAX) {
            hookLists_[bit][b->hookIndex[bit]] = nullptr;
            b->hookIndex[bit] = UINT32_MAX;
        }
    auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
    if (it != behaviours_.end()) *it = nullptr;
    std::replace(pendingStarts_.begin(), pendingStarts_.end(), b, static_cast<Behaviour*>(nullptr));
    ++removedBehaviours_;
}

void Scene::compactLists() {
    if (removedBehaviours_ == 0) return;
    removedBehaviours_ = 0;
    behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
    for (int bit = 0; bit < 4; ++bit) {
        auto& v = hookLists_[bit];
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
        // Positions have shifted, so they are written again: in [A, null, C] C moves from 2 to 1,
        // and a stale 2 would make a later unregister write to the wrong place.
        for (std::uint32_t i = 0; i < v.size(); ++i) v[i]->hookIndex[bit] = i;
    }
}

void Scene::destroyNow(GameObject* o) {
    // Children first, so a parent's onDestroy sees its children already gone (as they will be).
    const std::vector<Transform*> kids = o->transform().children();
    // Walks a copy of the children, since each call detaches its object from this parent and so
    // changes the real list.
    for (Transform* ch : kids) destroyNow(&ch->gameObject());
    Engine& e = *engine_;
    if (e.trace().enabled()) e.trace().emit("object.destroyed", {{"name", o->name()}});
    for (auto& cp : o->components()) {
        Component* c = cp.get();
        // onDisable goes to components that are awake, enabled and on an active object; onDestroy
        // needs just awakeDone. Routines stop between the two, so none is left running when
        // onDestroy is called.
        if (o->activeInHierarchy() && c->enabled() && c->awakeDone)
            e.guarded("onDisable", c, [&] { c->onDisable(); });
        if (auto* b = dynamic_cast<Behaviour*>(c)) b->stopAllRoutines();
        if (c->awakeDone) e.guarded("onDestroy", c, [&] { c->onDestroy(); });
    }
    o->activeInHierarchy_ = false;  // hooks already ran; re-parenting below must not run them again
    o->transform().setParent(nullptr, true);
    if (!o->fileId().empty()) byFileId_.erase(o->fileId());
    auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == o; });
    if (it != objects_.end()) objects_.erase(it);
}

// Returns how many queued objects were destroyed; children that went with a parent are not
// counted. Delayed requests come first, because those now due join toDestroy_ and are carried out
// in this same flush.
int Scene::flushDestroyed(double now) {
    for (std::size_t i = 0; i < delayed_.size();) {
        if (delayed_[i].due <= now + 1e-7 || delayed_[i].obj == nullptr) {
            if (GameObject* g = delayed_[i].obj.get()) destroy(*g);
            // The last entry fills the gap and i stays where it is, so the moved entry is looked
            // at next.
            delayed_[i] = delayed_.back();
            delayed_.pop_back();
        } else {
            ++i;
        }
    }
    for (Ref<Component>& rc : componentsToDestroy_)
        if (Component* c = rc.get()) {
            GameObject& o = c->gameObject();
            if (o.activeInHierarchy() && c->enabled() && c->awakeDone)
                engine_->guarded("onDisable", c, [&] { c->onDisable(); });
            if (auto* b = dynamic_cast<Behaviour*>(c)) b->stopAllRoutines();
            if (c->awakeDone) engine_->guarded("onDestroy", c, [&] { c->onDestroy(); });
            o.removeComponent(c);
        }
    componentsToDestroy_.clear();
    int n = 0;
    // Hooks may queue more objects while a batch runs. These land in the emptied toDestroy_ and
    // are taken by the next round, so the flush ends when no request is left.
    while (!toDestroy_.empty()) {
        std::vector<Ref<GameObject>> batch;
        std::swap(batch, toDestroy_);
        for (Ref<GameObject>& r : batch)
            if (GameObject* g = r.get()) {
                destroyNow(g);
                ++n;
            }
    }
    compactLists();
    return n;
}

void Scene::activateAll() {
    // Set before the hooks run, so that an object created inside one is activated by createObject.
    // The roots are gathered first because such a creation can make objects_ grow.
    live_ = true;
    // Roots in creation order; refreshActive walks each hierarchy (awake, then onEnable, per object).
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->transform().parent()) roots.push_back(o.get());
    for (GameObject* r : roots) r->refreshActive(true);
}

// Two passes: onDisable and the stopping of routines reach the whole scene before the first
// onDestroy, so an onDestroy hook finds no other object still enabled and unaware of the unload.
// File ids are cleared last, as their pointers die with the objects.
void Scene::unloadAll() {
    Engine& e = *engine_;
    for (auto& o : objects_)
        for (auto& cp : o->components()) {
            Component* c = cp.get();
            if (o->activeInHierarchy() && c->enabled() && c->awakeDone)
                e.guarded("onDisable", c, [&] { c->onDisable(); });
            if (auto* b = dynamic_cast<Behaviour*>(c)) b->stopAllRoutines();
        }
    for (auto& o : objects_)
        for (auto& cp : o->components())
            if (cp->awakeDone) e.guarded("onDestroy", cp.get(), [&] { cp->onDestroy(); });
    live_ = false;
    objects_.clear();
    byFileId_.clear();
}

}  // namespace engine
