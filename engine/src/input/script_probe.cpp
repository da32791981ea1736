/*
 * Answers a script's probe command by writing one "probe" trace event, either for a registered
 * static or for an object in the active scene. An object's event starts with its position and
 * Euler angles, then gives the requested component fields as text. A failed lookup of the object
 * or static logs an error with the script line and emits nothing, while an unknown field still
 * gets an entry.
 */
#include "script_probe.h"

#include <deque>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/input/input_script.h"

namespace engine::detail {

namespace {
// `probe static NAME`: {"ev":"probe","static":NAME,"value":TEXT}; an unknown name is an error line.
void traceStatic(Engine& e, const InputCommand& c) {
    // The word "static" is itself args[0], so one name makes two arguments.
    if (c.args.size() != 2) {
        log::error("input script line " + std::to_string(c.line) + ": 'probe static' takes one name");
        return;
    }
    const std::string& name = c.args[1];
    const auto* read = e.registry() ? e.registry()->findStatic(name) : nullptr;
    if (!read || !*read) {
        log::error("input script line " + std::to_string(c.line) + ": no shared static '" + name +
                   "' to probe");
        return;
    }
    const std::string value = (*read)().describe();
    e.trace().emit("probe", {{"static", name}, {"value", value}});
}
}  // namespace

void traceProbe(Engine& e, const InputCommand& c) {
    // Needs at least one argument. The word "static" is taken here first, so an object with that
    // id or name can't be probed by it.
    if (c.args[0] == "static") return traceStatic(e, c);
    Scene* s = e.activeScene();
    const std::string& id = c.args[0];
    GameObject* o = s ? s->findByFileId(id) : nullptr;
    if (!o && s) o = s->find(id);
    if (!o) {
        log::error("input script line " + std::to_string(c.line) + ": no object '" + id + "' to probe");
        return;
    }
    const Vec3 p = o->transform().position(), r = o->transform().eulerAngles();
    std::vector<TraceField> fields{{"id", id},  {"x", p.x},  {"y", p.y}, {"z", p.z},
                                   {"rx", r.x}, {"ry", r.y}, {"rz", r.z}};
    // A deque's emplace_back leaves references to earlier strings valid; a growing vector would
    // move them.
    std::deque<std::string> text;  // keys and values outlive the emit
    for (std::size_t i = 1; i < c.args.size(); ++i) {
        const std::string& name = c.args[i];
        bool found = false;
        // No break on a match: a field name found on two components gives two entries, told apart
        // by the type name in the key.
        for (const auto& owned : o->components()) {
            Component* comp = owned.get();
            const TypeInfo* t = comp->typeInfo();
            const FieldInfo* f = t ? t->field(name) : nullptr;
            if (!f || !f->get) continue;
            const std::string& key = text.emplace_back(t->name + "." + name);
            fields.emplace_back(key, text.emplace_back(f->get(*comp).describe()));
            found = true;
        }
        if (!found) fields.emplace_back(text.emplace_back(name), "(no such field)");
    }
    e.trace().emit("probe", fields.data(), fields.size());
}

}  // namespace engine::detail
