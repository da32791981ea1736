/*
 * Turns a scene's JSON text into live objects and components, or into a list of issues that each
 * name a file and a JSON path. Prefab instances are expanded in place first, the tree is then
 * flattened with parents before children, objects and components are made from that list, and
 * field values are set last, so that an "@id" may name an object anywhere in the file. The sliced
 * loader, the one-shot build and the validator share these steps. The flat lists point into the
 * parsed JSON, which must outlive the build and stay unchanged once flattened.
 */
#include "engine/scene_io/scene_loader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "checked_value.h"
#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/scene_io/text_table.h"
#include "json_value.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Keys of an object entry and of a component entry that are not fields.
const std::set<std::string> kObjectKeys{"id",       "name",  "tag",        "active",   "position",
                                        "rotation", "scale", "components", "children", "comment"};
// A component's fields may stand directly beside these keys or inside "fields". Whatever stands
// beside them and is not listed here is taken for a field name.
const std::set<std::string> kComponentKeys{"type", "enabled", "fields", "comment"};

// Header keys of an object that an instance or an override may set on a prefab's objects.
const std::set<std::string> kHeaderKeys{"id", "name", "tag", "active", "position", "rotation", "scale"};

// A key as one step of a JSON path ("/" and "~" escaped).
std::string pointerStep(const std::string& key) {
    // Each character is looked at once, so the "~" of an escape is not escaped again: the override
    // key "Door/Light.range" becomes the single step "Door~1Light.range".
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Expands prefab instances into plain objects before a scene is built. An instance
// ({"prefab": "NAME", ...}) becomes a copy of the object tree in prefabs/NAME.json with the instance's
// header keys, its "set" overrides ("Child/Component.field" or "Child.position"), and its components and
// children added after the prefab's own. Prefabs may hold instances of other prefabs.
class PrefabExpander {
public:
    using Report =
        std::function<void(const std::string& file, const std::string& path, const std::string& msg)>;
    // The registry may be null; then override() accepts field names without checking them against
    // the type.
    PrefabExpander(std::string dir, const Registry* reg, Report report)
        : dir_(std::move(dir)), reg_(reg), report_(std::move(report)) {}

    // Replaces an instance by a copy of its prefab and lays the instance's own keys over it. The
    // order matters: children first, then the prefab's tree, then header keys and added lists, and
    // "set" last. A plain object only has its children expanded.
    void expandObject(json& o, const std::string& file, const std::string& path) {
        if (!o.is_object()) return;
        // These are children written in this file, so their problems are reported under this
        // file's paths. When they are appended to the prefab's children below, they are already
        // plain objects.
        if (auto it = o.find("children"); it != o.end() && it->is_array())
            for (std::size_t i = 0; i < it->size(); ++i)
                expandObject((*it)[i], file, path + "/children/" + std::to_string(i));
        if (!o.contains("prefab")) return;
        // The instance is moved aside so that its place in the tree can take the prefab's content.
        // If a check below fails early, an empty object stays there, which keeps the indexes of
        // its siblings, and so their paths, right.
        json instance = std::move(o);
        o = json::object();
        const json& ref = instance["prefab"];
        if (!ref.is_string() || !plainName(ref.get<std::string>()))
            return report_(file, path + "/prefab", "expected a prefab name (scenes/prefabs/NAME.json)");
        const std::string name = ref.get<std::string>();
        // The stack names the prefabs being expanded, outermost first. If A holds B and B holds A,
        // the second A is met while the stack is A, B and the message shows "A -> B -> A". Using
        // one prefab twice side by side is no cycle, because its name is popped in between.
        if (std::find(stack_.begin(), stack_.end(), name) != stack_.end()) {
            std::string chain;
            for (auto& n : stack_) chain += n + " -> ";
            return report_(file, path + "/prefab", "prefab cycle: " + chain + name);
        }
        const json* tree = load(name);
        if (!tree)
            return report_(file, path + "/prefab",
                           "unknown prefab '" + name + "' (no prefabs/" + name + ".json)");
        // A copy, because the cached tree serves every later instance of the same prefab. The
        // root's id is dropped so that two instances do not both carry it; an instance that wants
        // an id gives its own.
        o = *tree;
        o.erase("id");
        o.erase("comment");
        stack_.push_back(name);
        // Instances inside the prefab are expanded while its name is on the stack. The path starts
        // empty since these problems are placed within the prefab's own file. The prefab's root
        // may itself be an instance of another prefab.
        expandObject(o, prefabFile(name), "");
        stack_.pop_back();
        for (auto& [k, v] : instance.items()) {
            if (k == "prefab" || k == "set" || k == "comment") continue;
            // Only two lists are joined. If the prefab has no such list, or the instance's value
            // is not a list, the value is put in as it stands below and the build reports a wrong
            // type.
            if ((k == "components" || k == "children") && v.is_array() && o.contains(k) && o[k].is_array()) {
                for (auto& x : v) o[k].push_back(std::move(x));
                continue;
            }
            o[k] = std::move(v);  // header keys; anything else is reported by the build as an unknown key
        }
        // Overrides run after the lists are joined, so they can also reach components and children
        // that the instance itself added.
        if (auto it = instance.find("set"); it != instance.end()) {
            if (!it->is_object()) return report_(file, path + "/set", "expected an object of overrides");
            for (auto& [k, v] : it->items()) override(o, k, v, file, path + "/set/" + pointerStep(k));
        }
    }

private:
    // A slash inside the name is allowed, so "enemies/guard" leads to prefabs/enemies/guard.json.
    // An empty name, "..", a backslash or a leading slash is refused.
    static bool plainName(const std::string& n) {
        return !n.empty() && n.find("..") == std::string::npos && n.find('\\') == std::string::npos &&
               n.front() != '/';
    }
    std::string prefabFile(const std::string& name) const {
        return (fs::path(dir_) / "prefabs" / (name + ".json")).string();
    }

    // Gives the prefab's parsed tree, or null. Failures are cached as an empty entry, so a broken
    // file is read and reported once, while each instance of it still gets its own "unknown
    // prefab" issue from expandObject.
    const json* load(const std::string& name) {
        auto it = cache_.find(name);
        if (it == cache_.end()) {
            std::optional<json> tree;
            const std::string file = prefabFile(name);
            // A file that cannot be opened is not reported here; the null result lets the caller
            // report it at the instance that names it.
            if (auto text = readTextFile(file)) {
                std::string err;
                tree = parseJsonText(*text, &err);
                if (!tree)
                    report_(file, "", err);
                else if (!tree->is_object()) {
                    report_(file, "", "a prefab file must be one object (a JSON object)");
                    tree.reset();
                }
            }
            it = cache_.emplace(name, std::move(tree)).first;
        }
        return it->second ? &*it->second : nullptr;
    }

    // Finds a direct child by its "name", or by its "id" when it has no name. If several match,
    // the first in the list is taken.
    static json* child(json& o, const std::string& name) {
        if (auto it = o.find("children"); it != o.end() && it->is_array())
            for (auto& c : *it)
                if (c.is_object() && c.value("name", c.value("id", std::string())) == name) return &c;
        return nullptr;
    }

    // One "set" entry: "A/B/Type.field" sets a field of the component Type of child B of child A (no
    // child path: the instance itself); "A/B.position" sets a header key of child B.
    void override(json& root, const std::string& key, const json& value, const std::string& file,
                  const std::string& path) {
        // Splits at each slash: "A/B/Light.range" gives the steps A and B and the last part
        // "Light.range". A key without a slash leaves no steps, so the search stays at the
        // instance's root.
        std::vector<std::string> steps;
        for (std::size_t from = 0;;) {
            const auto slash = key.find('/', from);
            steps.push_back(key.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
            if (slash == std::string::npos) break;
            from = slash + 1;
        }
        const std::string last = steps.back();
        steps.pop_back();
        // The first dot divides target from field, and neither side may be empty. Whether the
        // target is a component type or a child's name is decided only once the object is found.
        const auto dot = last.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == last.size())
            return report_(file, path, "an override is \"Child/Component.field\" or \"Child.position\"");
        const std::string target = last.substr(0, dot), field = last.substr(dot + 1);
        json* obj = &root;
        for (const auto& step : steps) {
            obj = child(*obj, step);
            if (!obj) return report_(file, path, "the prefab has no child '" + step + "' here");
        }
        // Components are tried before children, so a component type wins over a child of the same
        // name. With several components of that type, the first one gets the value.
        if (auto it = obj->find("components"); it != obj->end() && it->is_array())
            for (auto& c : *it)
                if (c.is_object() && c.value("type", std::string()) == target) {
                    if (field != "enabled") {
                        // A type the registry does not know passes here, since addComponent
                        // reports it later with the component's own path.
                        const TypeInfo* t = reg_ ? reg_->find(target) : nullptr;
                        if (t && !t->field(field))
                            return report_(file, path, "type '" + target + "' has no field '" + field + "'");
                    }
                    // Where the component has the field, or else where it keeps its fields.
                    auto f = c.find("fields");
                    // setFields applies "fields" after the keys beside it, so a field given in
                    // both places has to be changed inside "fields" for the new value to count.
                    if (f != c.end() && f->is_object() && (f->contains(field) || !c.contains(field)))
                        (*f)[field] = value;
                    else
                        c[field] = value;
                    return;
                }
        // Reached only when no component matches. The value's type is not checked here;
        // createObject checks it when the child is built.
        if (json* c = child(*obj, target)) {
            if (!kHeaderKeys.count(field))
                return report_(file, path,
                               "'" + field +
                                   "' is not a key of an object (id, name, tag, active, "
                                   "position, rotation, scale)");
            (*c)[field] = value;
            return;
        }
        report_(file, path, "the prefab's object has no component or child '" + target + "'");
    }

    std::string dir_;
    const Registry* reg_;
    Report report_;
    // Names of the prefabs being expanded now, outermost first; empty between top-level calls.
    std::vector<std::string> stack_;
    // An entry without a value marks a prefab that was tried and failed.
    std::map<std::string, std::optional<json>> cache_;
};

// A JSON path, put together only when an issue is reported.
using PathFn = std::function<std::string()>;

// A component already attached to its object whose fields are still to be set. Setting waits for
// finish(), because a field may refer to an object further down the file.
struct PendingComponent {
    Component* component;
    const TypeInfo* type;
    const json* node;
    int object;  // index into the flat list
    int slot;    // index in the object's "components"
};

// One entry of the flattened tree. Parent and slot are enough for pathOf to rebuild the full JSON
// path, so no path string is stored.
struct PendingObject {
    const json* node;
    int parent;  // index into the flat list, -1 for roots
    int slot;    // index in the parent's "children" (or in "objects")
};

// Builds one scene from its parsed JSON. Used by both loading (stops at nothing, reports all) and the
// validator; a build with issues leaves the Scene to be thrown away. JSON paths are put together only
// when an issue is reported: a deep tree must not copy its parents' paths into every object.
class Build {
public:
    // `texts` resolves "@text:KEY"; with `strictTexts` (validating) a missing key is an issue, otherwise
    // it is logged and the key is shown.
    Build(std::string file, const Registry* reg, const std::vector<SceneFiles::SettingsHook>* hooks,
          const TextTable* texts, bool strictTexts, std::string dir)
        : file_(std::move(file)),
          reg_(reg),
          hooks_(hooks),
          texts_(texts),
          strictTexts_(strictTexts),
          prefabs_(std::move(dir), reg,
                   [this](const std::string& f, const std::string& p, const std::string& m) {
                       // Problems inside prefab files join the same list under the prefab's file
                       // name. The callback holds `this`, so a Build must stay at the address
                       // where it was constructed.
                       issues.push_back({f, p, m});
                   }) {}

    std::vector<SceneIssue> issues;

    void issue(const std::string& path, const std::string& msg) { issues.push_back({file_, path, msg}); }

    // Checks the top level, expands the prefabs and fills the flat list; it must run before the
    // other steps. False means there is nothing to build from: the root is no object, or "objects"
    // is no list. Other problems are noted and the build goes on, so that one run finds as many as
    // it can. A file without "objects" is accepted and gives no objects.
    bool begin(json& root) {
        root_ = &root;
        if (!root.is_object()) {
            issue("", "a scene file must be a JSON object");
            return false;
        }
        if (root.contains("scene") && !root["scene"].is_string()) issue("/scene", "expected a string");
        if (root.contains("objects") && !root["objects"].is_array()) {
            issue("/objects", "expected a list of objects");
            return false;
        }
        for (auto& [k, v] : root.items())
            if (k != "scene" && k != "settings" && k != "objects" && k != "comment")
                issue("/" + k, "unknown key '" + k + "' (expected scene, settings, objects)");
        if (root.contains("objects")) {
            int i = 0;
            for (auto& o : root["objects"]) {
                // Expansion comes before flattening, because it replaces nodes whose addresses
                // flatten would keep. Expanding the next entry does not resize the "objects" list,
                // so addresses taken from earlier entries hold.
                prefabs_.expandObject(o, file_, "/objects/" + std::to_string(i));
                flatten(o, -1, i++);
            }
        }
        return true;
    }

    std::size_t objectCount() const { return flat_.size(); }

    // The components of the types `wants` picks, in file order (after begin; nothing is checked here:
    // the build reports what is wrong).
    std::vector<ComponentEntry> componentEntries(const std::function<bool(const TypeInfo&)>& wants) const {
        std::vector<ComponentEntry> out;
        std::vector<char> active(flat_.size());  // a parent comes before its children
        for (std::size_t i = 0; i < flat_.size(); ++i) {
            const json& o = *flat_[i].node;
            // The parent's value is already final here, so an inactive object switches off its
            // whole subtree: with object 0 inactive, its child and grandchild are inactive too,
            // even if they say "active": true.
            active[i] = flat_[i].parent < 0 || active[flat_[i].parent];
            if (!o.is_object()) continue;
            if (auto a = o.find("active"); a != o.end() && a->is_boolean() && !a->get<bool>()) active[i] = 0;
            auto cs = o.find("components");
            if (cs == o.end() || !cs->is_array()) continue;
            for (const json& c : *cs) {
                auto t = c.is_object() ? c.find("type") : c.end();
                if (t == c.end() || !t->is_string()) continue;
                const TypeInfo* type = reg_ ? reg_->find(t->get_ref<const std::string&>()) : nullptr;
                if (!type || !wants(*type)) continue;
                // Values are taken as they stand in the JSON: "@id" and "@text:" strings are not
                // resolved, as no object exists yet at this point.
                ComponentEntry e;
                e.type = type;
                e.fields.kind = Value::Kind::Object;
                // As setFields: a field in "fields" wins over the same key beside it, so it comes first.
                if (auto f = c.find("fields"); f != c.end() && f->is_object())
                    for (auto& [k, v] : f->items()) e.fields.members.emplace_back(k, valueFromJson(v));
                // A field given in both places ends up twice in the members, so a reader has to
                // take the first match.
                for (auto& [k, v] : c.items())
                    if (!kComponentKeys.count(k)) e.fields.members.emplace_back(k, valueFromJson(v));
                auto en = c.find("enabled");
                // Only an explicit false disables a component. A missing or wrongly typed
                // "enabled" counts as true here, and so does "active" above.
                e.enabled = active[i] && !(en != c.end() && en->is_boolean() && !en->get<bool>());
                out.push_back(std::move(e));
            }
        }
        return out;
    }

    // Creates objects [from, to) and their components.
    void createObjects(Scene& scene, std::size_t from, std::size_t to) {
        // Ranges must follow one another from 0 without gaps or repeats: made_ grows by one per
        // object and is read by flat index. An end beyond the list is cut off.
        for (std::size_t i = from; i < to && i < flat_.size(); ++i) createObject(scene, static_cast<int>(i));
    }

    // Runs once, after every object has been created, because only then does ids_ hold all the ids
    // that fields may refer to. It needs an earlier begin() that returned true, which sets root_.
    void finish(Scene& scene) {
        if (root_->contains("settings")) readSettings(scene, (*root_)["settings"]);
        for (PendingComponent& pc : components_) setFields(pc);
    }

private:
    // Climbs from the object to its root and then writes the steps in reverse. The first child of
    // the third top-level object gives "/objects/2/children/0".
    std::string pathOf(int object) const {
        std::vector<int> chain;
        for (int k = object; k >= 0; k = flat_[k].parent) chain.push_back(k);
        std::string p;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            p += (flat_[*it].parent < 0 ? "/objects/" : "/children/") + std::to_string(flat_[*it].slot);
        return p;
    }
    std::string pathOf(const PendingComponent& pc) const {
        return pathOf(pc.object) + "/components/" + std::to_string(pc.slot);
    }

    // Adds the object, then its children depth first, so a parent's index is always below those of
    // its children. Entries that are no objects are listed as well: createObject reports them, and
    // the slots go on matching the positions in the file.
    void flatten(const json& o, int parent, int slot) {
        const int me = static_cast<int>(flat_.size());
        flat_.push_back({&o, parent, slot});
        if (!o.is_object()) return;
        if (auto it = o.find("children"); it != o.end()) {
            if (!it->is_array()) return issue(pathOf(me) + "/children", "expected a list of objects");
            int i = 0;
            for (auto& c : *it) flatten(c, me, i++);
        }
    }

    // A list of 3 numbers each within +-bound; "" or what is wrong.
    static std::string vec3(const json& j, float bound, Vec3& out) {
        // `out` is written only when all three numbers pass, so a failed read leaves the caller's
        // value alone. The message names the first bad item, counted from 0.
        if (!j.is_array() || j.size() != 3) return "expected a list of 3 numbers";
        float f[3];
        for (int i = 0; i < 3; ++i) {
            std::string err = checkedNumber(j[i], bound, f[i]);
            if (!err.empty()) return "item " + std::to_string(i) + ": " + err;
        }
        out = Vec3(f[0], f[1], f[2]);
        return "";
    }

    // Adds exactly one entry to made_ on each way through, null for an entry that is no object, so
    // that made_[i] belongs to flat_[i]. Except for that case, a bad value is reported and the
    // rest of the object is still built.
    void createObject(Scene& scene, int index) {
        const PendingObject& po = flat_[index];
        const json& o = *po.node;
        auto path = [&] { return pathOf(index); };
        if (!o.is_object()) {
            issue(path(), "an object entry must be a JSON object");
            made_.push_back(nullptr);
            return;
        }
        // Without a "name" the id serves as the name, and without either "GameObject" does. A name
        // of the wrong type is reported and does not fall back to the id.
        std::string name = "GameObject";
        if (auto it = o.find("name"); it != o.end()) {
            if (it->is_string())
                name = it->get<std::string>();
            else
                issue(path() + "/name", "expected a string");
        } else if (auto id = o.find("id"); id != o.end() && id->is_string()) {
            name = id->get<std::string>();
        }
        GameObject& g = scene.createObject(name);
        made_.push_back(&g);
        // The parent stands earlier in the list, so it has been made even when it belongs to a
        // previous slice. Parenting comes before the pose below, whose values are local.
        if (po.parent >= 0 && made_[po.parent])
            g.transform().setParent(&made_[po.parent]->transform(), false);
        // Expansion has used up "prefab" and "set", so a "set" still here belongs to an object
        // that is no instance and is reported as unknown.
        for (auto& [k, v] : o.items())
            if (!kObjectKeys.count(k)) issue(path() + "/" + k, "unknown key '" + k + "' of an object");
        if (auto it = o.find("id"); it != o.end()) {
            if (!it->is_string() || it->get<std::string>().empty()) {
                issue(path() + "/id", "expected a non-empty string");
            } else {
                const std::string id = it->get<std::string>();
                // With a duplicate the later object takes over the id, so references still resolve
                // while the remaining problems are collected; the issue makes the build fail
                // anyway.
                if (ids_.count(id)) issue(path() + "/id", "duplicate id '" + id + "'");
                ids_[id] = &g;
                g.setFileId(id);
                scene.indexFileId(&g);
            }
        }
        if (auto it = o.find("tag"); it != o.end()) {
            if (it->is_string())
                g.setTag(it->get<std::string>());
            else
                issue(path() + "/tag", "expected a string");
        }
        if (auto it = o.find("active"); it != o.end()) {
            if (it->is_boolean())
                g.setActive(it->get<bool>());
            else
                issue(path() + "/active", "expected true or false");
        }
        // The world's bounds: a place or a size beyond them is a typing slip, and would overflow the
        // physics and navigation grids.
        const struct {
            const char* key;
            float bound;
            void (Transform::*set)(const Vec3&);
        } pose[] = {{"position", kMaxWorldCoordinate, &Transform::setLocalPosition},
                    {"rotation", kMaxRotationDegrees, &Transform::setLocalEulerAngles},
                    {"scale", kMaxScale, &Transform::setLocalScale}};
        // A missing key leaves that part of the transform as it was created; a value out of range
        // is reported and not applied.
        for (const auto& row : pose)
            if (auto it = o.find(row.key); it != o.end()) {
                Vec3 v;
                if (std::string err = vec3(*it, row.bound, v); err.empty())
                    (g.transform().*row.set)(v);
                else
                    issue(path() + "/" + row.key, err);
            }
        if (auto it = o.find("components"); it != o.end()) {
            if (!it->is_array()) return issue(path() + "/components", "expected a list of components");
            int i = 0;
            for (auto& c : *it) addComponent(g, c, index, i++);
        }
    }

    // Makes the component and attaches it with its type and enabled state, but without field
    // values. An entry without a known type that can be made is reported and skipped, so its
    // fields are not checked.
    void addComponent(GameObject& g, const json& c, int object, int slot) {
        auto path = [&] { return pathOf(object) + "/components/" + std::to_string(slot); };
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            return issue(path(), "a component needs a \"type\" string");
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* t = reg_ ? reg_->find(type) : nullptr;
        if (!t)
            return issue(path() + "/type", "unknown component type '" + type + "' (see `wardfive types`)");
        if (!t->make) return issue(path() + "/type", "type '" + type + "' cannot be made from a scene file");
        auto comp = t->make();
        comp->setTypeInfo(t);
        if (auto it = c.find("enabled"); it != c.end()) {
            if (it->is_boolean())
                comp->setEnabled(it->get<bool>());
            else
                issue(path() + "/enabled", "expected true or false");
        }
        Component& ref = g.attach(std::move(comp), t->hooks);
        // `comp` has been moved into the object, so the reference from attach() is what is kept.
        // The JSON node is kept too, for setFields to read later.
        components_.push_back({&ref, t, &c, object, slot});
    }

    // Converts `j`, resolving "@id" references and "@text:" keys; a problem is reported at `at()`, the
    // JSON path, which is put together only then.
    bool toValue(const json& j, Value& out, const PathFn& at) {
        // The text prefix is tested before the id form, because it starts with "@" as well:
        // otherwise "@text:KEY" would be looked up as the id "text:KEY". For a reference, "@door"
        // looks up "door", while a lone "@" is an ordinary string.
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            if (s.rfind(TextTable::kPrefix, 0) == 0) {
                out = Value::string(text(s.substr(std::char_traits<char>::length(TextTable::kPrefix)), at));
                return true;
            }
            if (s.size() > 1 && s[0] == '@') {
                auto it = ids_.find(s.substr(1));
                if (it == ids_.end()) {
                    issue(at(), "reference to a missing id '" + s + "'");
                    return false;
                }
                out = Value::object(it->second);
                return true;
            }
        }
        if (j.is_array()) {
            out = Value{};
            out.kind = Value::Kind::Array;
            out.items.resize(j.size());
            // Resolving goes down into lists and objects, so references may be nested. The first
            // item that fails ends the conversion, and the field is then not set at all. Each
            // level only wraps the path function; the string is made when an issue needs it.
            for (std::size_t i = 0; i < j.size(); ++i)
                if (!toValue(j[i], out.items[i], [&] { return at() + "/" + std::to_string(i); }))
                    return false;
            return true;
        }
        if (j.is_object()) {
            out = Value{};
            out.kind = Value::Kind::Object;
            for (auto& [k, x] : j.items()) {
                Value item;
                // `k` is a structured binding, which C++17 does not let a lambda capture by name
                // alone, hence the explicit `&k = k`.
                if (!toValue(x, item, [&, &k = k] { return at() + "/" + pointerStep(k); })) return false;
                out.members.emplace_back(k, std::move(item));
            }
            return true;
        }
        out = valueFromJson(j);
        return true;
    }

    // The text of a text-table key; a missing one shows as the key.
    std::string text(const std::string& key, const PathFn& at) {
        // The key is returned even when it is missing, so the field gets a visible text. Only
        // strict mode makes it an issue; in a normal load it is logged and the load can still
        // succeed.
        if (const std::string* t = texts_ ? texts_->find(key) : nullptr) return *t;
        const std::string msg = "text key '" + key + "' is not in the text table (text/en.json)";
        if (strictTexts_)
            issue(at(), msg);
        else
            log::error("Scene file error: " + file_ + ": " + at() + ": " + msg);
        return key;
    }

    void setField(PendingComponent& pc, const std::string& key, const json& val, const char* under) {
        auto path = [&] { return pathOf(pc) + under + "/" + key; };
        const FieldInfo* f = pc.type->field(key);
        if (!f) return issue(path(), "type '" + pc.type->name + "' has no field '" + key + "'");
        Value v;
        // toValue has already reported the problem, at the exact item, so nothing is added here.
        if (!toValue(val, v, path)) return;
        std::string err;
        if (!f->set(*pc.component, v, &err)) issue(path(), "field '" + key + "' (" + f->kind + "): " + err);
    }

    void setFields(PendingComponent& pc) {
        const json& c = *pc.node;
        // Keys beside "type" are set first and those in "fields" after them, so "fields" wins when
        // both name the same field.
        for (auto& [k, v] : c.items()) {
            if (kComponentKeys.count(k)) continue;
            setField(pc, k, v, "");
        }
        if (auto it = c.find("fields"); it != c.end()) {
            if (!it->is_object()) return issue(pathOf(pc) + "/fields", "expected an object of field values");
            for (auto& [k, v] : it->items()) setField(pc, k, v, "/fields");
        }
    }

    void readSettings(Scene& scene, const json& s) {
        const std::string path = "/settings";
        if (!s.is_object()) return issue(path, "expected an object");
        SceneSettings& st = scene.settings();
        // Both helpers leave the scene's present value when the key is missing, so a file needs to
        // name only what it changes.
        auto number = [&](const json& parent, const char* key, float& out, const std::string& p) {
            if (auto it = parent.find(key); it != parent.end())
                if (std::string err = checkedNumber(*it, kMaxSettingValue, out); !err.empty())
                    issue(p + "/" + key, err);
        };
        auto color = [&](const json& parent, const char* key, Color& out, const std::string& p) {
            if (auto it = parent.find(key); it != parent.end()) {
                std::string err;
                if (!FieldTraits<Color>::set(out, valueFromJson(*it), &err)) issue(p + "/" + key, err);
            }
        };
        // An object turns the fog on unless it says otherwise: {"density": 0.02} means on, while
        // {"enabled": false, "density": 0.02} stores the density but leaves the fog off.
        if (auto it = s.find("fog"); it != s.end()) {
            if (it->is_boolean()) {
                st.fog = it->get<bool>();
            } else if (it->is_object()) {
                st.fog = true;
                if (auto en = it->find("enabled"); en != it->end()) {
                    if (en->is_boolean())
                        st.fog = en->get<bool>();
                    else
                        issue(path + "/fog/enabled", "expected true or false");
                }
                color(*it, "color", st.fogColor, path + "/fog");
                number(*it, "density", st.fogDensity, path + "/fog");
            } else {
                issue(path + "/fog", "expected true/false or {enabled, color, density}");
            }
        }
        color(s, "ambient", st.ambient, path);
        if (auto it = s.find("gravity"); it != s.end())
            if (std::string err = vec3(*it, kMaxSettingValue, st.gravity); !err.empty())
                issue(path + "/gravity", err);
        if (auto it = s.find("nav"); it != s.end()) {
            if (!it->is_object()) {
                issue(path + "/nav", "expected {agentRadius, agentHeight, agentClimb, agentSlope}");
            } else {
                number(*it, "agentRadius", st.navAgentRadius, path + "/nav");
                number(*it, "agentHeight", st.navAgentHeight, path + "/nav");
                number(*it, "agentClimb", st.navAgentClimb, path + "/nav");
                number(*it, "agentSlope", st.navAgentSlope, path + "/nav");
            }
        }
        if (auto it = s.find("controls"); it != s.end()) {
            if (!it->is_array()) {
                issue(path + "/controls", "expected a list of control names");
            } else {
                // The list replaces what the scene had, so an empty list leaves no controls.
                // Entries that are no strings are reported and left out.
                st.controls.clear();
                for (auto& c : *it)
                    if (c.is_string())
                        st.controls.push_back(c.get<std::string>());
                    else
                        issue(path + "/controls", "control names must be strings");
            }
        }
        // The hooks get the whole "settings" object and may read keys of their own; that is why
        // unknown keys are not reported here, unlike those of the root and of objects. The
        // conversion is skipped when there is no hook.
        if (hooks_ && !hooks_->empty()) {
            Value sv = valueFromJson(s);
            for (auto& h : *hooks_) h(scene, sv);
        }
    }

    std::string file_;
    const Registry* reg_;
    const std::vector<SceneFiles::SettingsHook>* hooks_;
    const TextTable* texts_;
    bool strictTexts_;
    PrefabExpander prefabs_;
    const json* root_ = nullptr;
    // Filled by begin(); a parent comes before its children.
    std::vector<PendingObject> flat_;
    // Runs parallel to flat_, as far as objects have been created.
    std::vector<GameObject*> made_;
    // Targets of "@id" references, complete only when the last object has been created.
    std::unordered_map<std::string, GameObject*> ids_;
    std::vector<PendingComponent> components_;
};

// Builds the whole scene at once (the validator, tests); whatever throws becomes an issue.
void buildAll(Build& b, json& root, Scene& into) {
    // Issues found before an exception are kept, and the exception's text is added as one more,
    // with an empty path.
    try {
        if (b.begin(root)) {
            b.createObjects(into, 0, b.objectCount());
            b.finish(into);
        }
    } catch (const std::exception& e) {
        b.issue("", std::string("cannot be loaded: ") + e.what());
    }
}

void logIssues(const std::vector<SceneIssue>& issues) {
    for (const auto& i : issues) log::error("Scene file error: " + i.text());
}

// Loads a scene in slices: read and parse, create objects in chunks, then set fields and settings.
class FileBuilder : public SceneBuilder {
public:
    // path_ is declared before build_, so it is already set when build_ is initialised from it.
    // Prefabs are looked for beside the scene file. The hooks, the registry and the text table are
    // borrowed and must outlive the builder.
    FileBuilder(std::string path, const Registry* reg, const std::vector<SceneFiles::SettingsHook>* hooks,
                const std::vector<SceneFiles::ReadHook>* readHooks, const TextTable* texts)
        : path_(std::move(path)),
          readHooks_(readHooks),
          build_(path_, reg, hooks, texts, false, fs::path(path_).parent_path().string()) {}

    // Returns the progress, 1 when the scene is complete, or nothing when the load failed. With
    // `all` one call runs to the end; otherwise the caller repeats it until one of the two comes
    // back, and then stops, because a further call after 1 would run finish() again.
    std::optional<float> step(Scene& into, bool all) override {
        // The checks above leave nothing to throw; should a library call still throw, the load fails
        // with the file named instead of ending the game.
        try {
            return stepChecked(into, all);
        } catch (const std::exception& e) {
            logIssues({{path_, "", std::string("cannot be loaded: ") + e.what()}});
            return std::nullopt;
        }
    }

private:
    std::optional<float> stepChecked(Scene& into, bool all) {
        do {
            if (stage_ == 0) {
                auto text = readTextFile(path_);
                if (!text) {
                    log::error("Cannot load scene: cannot open '" + path_ + "'");
                    return std::nullopt;
                }
                std::string err;
                json_ = parseJsonText(*text, &err);
                if (!json_) {
                    logIssues({{path_, "", err}});
                    return std::nullopt;
                }
                if (!build_.begin(*json_)) {
                    logIssues(build_.issues);
                    return std::nullopt;
                }
                // Read hooks see the components with prefabs already expanded, before any object
                // exists. readHooks_ is not tested for null, so the list has to be there even if
                // it is empty.
                for (const auto& h : *readHooks_) h.run(build_.componentEntries(h.wants));
                stage_ = 1;
                if (!all) return 0.1f;
            } else if (stage_ == 1) {
                const std::size_t n = build_.objectCount();
                // With 150 objects the slices end at 64, 128 and 150, and the progress reads about
                // 0.44, 0.78 and 0.9. A scene without objects goes straight to 0.9.
                const std::size_t to = all ? n : std::min(n, next_ + kChunk);
                build_.createObjects(into, next_, to);
                next_ = to;
                if (next_ >= n) stage_ = 2;
                if (!all) return 0.1f + 0.8f * (n ? float(next_) / float(n) : 1.f);
            } else {
                build_.finish(into);
                // Problems noted in the earlier stages have waited until here, so one failed load
                // logs them together. By now the scene already holds objects, and the caller has
                // to discard it.
                if (!build_.issues.empty()) {
                    logIssues(build_.issues);
                    return std::nullopt;
                }
                return 1.f;
            }
        } while (all);
        return 1.f;
    }

    static constexpr std::size_t kChunk = 64;
    std::string path_;
    const std::vector<SceneFiles::ReadHook>* readHooks_;
    Build build_;
    // build_ keeps pointers into this value, so it is set once in stage 0 and not touched again.
    std::optional<json> json_;
    // 0 reads the file and begins the build, 1 creates objects, 2 sets settings and fields.
    int stage_ = 0;
    std::size_t next_ = 0;
};

}  // namespace

SceneFiles::SceneFiles(std::string dir, const Registry* registry)
    : dir_(std::move(dir)), registry_(registry) {}

SceneFiles::~SceneFiles() = default;

void SceneFiles::setLanguage(const std::string& code) {
    // The code names a file: only a plain language code, never a path.
    const bool plain =
        !code.empty() && code.size() <= 16 && std::all_of(code.begin(), code.end(), [](char c) {
            // The cast is needed because isalnum is undefined for negative values, which a plain
            // char can have for non-ASCII bytes.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        });
    if (!plain) {
        log::error("Unknown language code '" + code + "': the English texts are shown");
        return;
    }
    if (code == lang_) return;
    lang_ = code;
    // The next call of texts() loads the new table. Builders from open() hold the old table's
    // address, so the language must not change while one of them is in use.
    texts_.reset();
}

void SceneFiles::setControls(const std::string& mode) {
    if (mode != "desktop" && mode != "touch") {
        log::error("Unknown controls '" + mode + "' (desktop or touch): the texts name the desktop's keys");
        return;
    }
    controls_ = mode;
    // A table that is already loaded gets the mode at once; otherwise texts() passes it on when it
    // makes the table.
    if (texts_) texts_->setControls(mode);
}

const TextTable& SceneFiles::texts() const {
    // The table is loaded on first use and kept until the language changes, so its problems are
    // logged once per load rather than at each call. The returned reference is good until then.
    if (!texts_) {
        texts_ = std::make_unique<TextTable>();
        texts_->setControls(controls_);
        std::vector<SceneIssue> issues;
        texts_->load(dir_, lang_, &issues);
        for (const auto& i : issues) log::error("Text table error: " + i.text());
    }
    return *texts_;
}

std::string SceneFiles::pathOf(const std::string& name) const {
    return (fs::path(dir_) / (name + ".json")).string();
}

// Problems go to `issues` if given, otherwise to the log. A file that cannot be read gives an
// empty list, while a bad entry costs only that entry.
std::vector<std::string> SceneFiles::readBuildList(std::vector<SceneIssue>* issues) const {
    const std::string path = (fs::path(dir_) / "build.json").string();
    auto text = readTextFile(path);
    auto report = [&](const std::string& p, const std::string& msg) {
        if (issues)
            issues->push_back({path, p, msg});
        else
            log::error("Build list error: " + path + ": " + p + ": " + msg);
    };
    if (!text) {
        report("", "cannot open the build list");
        return {};
    }
    std::string err;
    auto j = parseJsonText(*text, &err);
    if (!j) {
        report("", err);
        return {};
    }
    // Both {"scenes": ["a", "b"]} and a bare ["a", "b"] are accepted. An object without "scenes"
    // falls through to the check below and is reported as no list.
    const json* list = j->is_object() && j->contains("scenes") ? &(*j)["scenes"] : &*j;
    if (!list->is_array()) {
        report("/scenes", "expected a list of scene names");
        return {};
    }
    std::vector<std::string> names;
    int i = 0;
    for (auto& n : *list) {
        if (!n.is_string())
            report("/scenes/" + std::to_string(i), "expected a scene name");
        else
            names.push_back(n.get<std::string>());
        // Bad entries are counted too, so a reported index is the position in the file.
        ++i;
    }
    return names;
}

// Only checks that the file exists; reading begins with the builder's first step. The builder
// borrows this object's hooks and text table, so this object must outlive it.
std::unique_ptr<SceneBuilder> SceneFiles::open(const std::string& name) {
    const std::string path = pathOf(name);
    if (!assets::isFile(path)) {
        log::error("Cannot load scene '" + name + "': no file '" + path + "'");
        return nullptr;
    }
    return std::make_unique<FileBuilder>(path, registry_, &hooks_, &readHooks_, &texts());
}

// Builds in one go and returns true only if there were no issues; on false, `into` may be partly
// filled. The settings hooks run, but the read hooks do not.
bool SceneFiles::build(const std::string& name, Scene& into, std::vector<SceneIssue>* issues) {
    auto text = readTextFile(pathOf(name));
    if (!text) {
        if (issues) issues->push_back({pathOf(name), "", "cannot open the file"});
        return false;
    }
    std::string err;
    auto j = parseJsonText(*text, &err);
    if (!j) {
        if (issues) issues->push_back({pathOf(name), "", err});
        return false;
    }
    Build b(pathOf(name), registry_, &hooks_, &texts(), false, dir_);
    buildAll(b, *j, into);
    // Replaces whatever the caller's list held, whereas the early failures above append to it.
    if (issues) *issues = b.issues;
    return b.issues.empty();
}

std::vector<SceneIssue> SceneFiles::validate(const std::string& file) const {
    auto text = readTextFile(file);
    if (!text) return {{file, "", "cannot open the file"}};
    std::string err;
    auto j = parseJsonText(*text, &err);
    if (!j) return {{file, "", err}};
    // No settings hooks are passed, so checking a file does not run them, and a missing text key
    // counts as an issue. Prefabs come from the folder of the file being checked.
    Build b(file, registry_, nullptr, &texts(), true, fs::path(file).parent_path().string());
    Scene scratch(nullptr, fs::path(file).stem().string(), -1);
    buildAll(b, *j, scratch);
    return b.issues;
}

// Checks the text tables, the scenes, the prefabs and the build list, and gathers everything in
// one list instead of stopping at the first bad file.
std::vector<SceneIssue> SceneFiles::validateAll() const {
    std::vector<SceneIssue> all;
    const auto build = readBuildList(&all);
    // The text tables: English, and each translation beside it.
    TextTable english;
    english.load(dir_, "en", &all);
    const fs::path textDir = fs::path(dir_) / "text";
    for (const auto& name : assets::list(textDir.string())) {
        const fs::path p = textDir / name;
        if (p.extension() != ".json" || p.stem() == "en") continue;
        std::vector<SceneIssue> issues;
        TextTable t;
        t.load(dir_, p.stem().string(), &issues);
        // Only issues that name this translation's own file are kept; those of the English table
        // are in the list already.
        for (auto& i : issues)
            if (i.file == p.string()) all.push_back(i);
    }
    std::vector<fs::path> files;
    for (const auto& name : assets::list(dir_)) {
        const fs::path p = fs::path(dir_) / name;
        if (p.extension() == ".json" && name != "build.json" && assets::isFile(p.string()))
            files.push_back(p);
    }
    // Sorting makes the report's order independent of the order in which the folder is listed.
    std::sort(files.begin(), files.end());
    // A file's JSON, or nothing with its problem reported.
    auto readJson = [&](const fs::path& f) -> std::optional<json> {
        auto text = readTextFile(f.string());
        std::string err;
        auto j = text ? parseJsonText(*text, &err) : std::nullopt;
        if (!j) all.push_back({f.string(), "", text ? err : "cannot open the file"});
        return j;
    };
    std::set<std::string> stems;
    for (auto& f : files) {
        // Library files (clips, animators, sounds, texts...) are not scenes: a scene has "objects".
        auto j = readJson(f);
        if (!j) continue;
        if (!j->is_object() || !j->contains("objects")) continue;
        stems.insert(f.stem().string());
        auto issues = validate(f.string());
        all.insert(all.end(), issues.begin(), issues.end());
    }
    // Each prefab alone, as a scene of one object; its problems name the prefab file and its own paths.
    std::vector<fs::path> prefabs;
    for (const auto& name : assets::list((fs::path(dir_) / "prefabs").string()))
        if (fs::path(name).extension() == ".json") prefabs.push_back(fs::path(dir_) / "prefabs" / name);
    for (auto& f : prefabs) {
        auto j = readJson(f);
        if (!j) continue;
        // The list is made with json::array so that it is plainly a list of one, whatever the
        // prefab holds. Each prefab gets a fresh Build, so ids used in one do not clash with those
        // in another.
        json root = {{"objects", json::array({*j})}};
        root["objects"][0].erase("comment");
        Build b(f.string(), registry_, nullptr, &texts(), true, dir_);
        Scene scratch(nullptr, f.stem().string(), -1);
        if (b.begin(root)) {
            b.createObjects(scratch, 0, b.objectCount());
            b.finish(scratch);
        }
        for (auto issue : b.issues) {
            if (issue.file == f.string() && issue.path.rfind("/objects/0", 0) == 0)
                issue.path = issue.path.substr(10);
            all.push_back(issue);
        }
    }
    int i = 0;
    for (auto& name : build) {
        // `stems` holds the files that parsed and have "objects", so a listed name that leads to a
        // library file is reported too.
        if (!stems.count(name))
            all.push_back({(fs::path(dir_) / "build.json").string(), "/scenes/" + std::to_string(i),
                           "scene '" + name + "' has no file " + name + ".json"});
        ++i;
    }
    return all;
}

}  // namespace engine
