// animators.json: {"controllers": {NAME: {"parameters", "states", "entry", "transitions"}}}. See
// docs/libraries.md.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/anim/animator.h"
#include "library_files.h"

namespace engine {
using anim_detail::number;
using anim_detail::Report;

namespace {

std::optional<ParamType> paramType(std::string_view s) {
    if (s == "bool") return ParamType::Bool;
    if (s == "trigger") return ParamType::Trigger;
    if (s == "float") return ParamType::Float;
    if (s == "int") return ParamType::Int;
    return std::nullopt;
}

std::string trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

// "run", "!run", "speed > 0.5", "n == 2", "n != 2", "speed < 0.1".
bool parseCondition(const AnimatorController& c, const std::string& text, AnimatorCondition& out,
                    std::string& err) {
    using Op = AnimatorCondition::Op;
    // Tried in this order, and the first symbol found anywhere in the text is used. There is no
    // ">=": in "speed >= 0.5" the ">" matches at 6, the right side becomes "= 0.5" and the number
    // check refuses it.
    static const std::pair<const char*, Op> ops[] = {
        {"==", Op::Equals}, {"!=", Op::NotEqual}, {">", Op::Greater}, {"<", Op::Less}};
    std::string name = trim(text);
    std::optional<Op> op;
    for (auto& [sym, o] : ops)
        if (auto at = text.find(sym); at != std::string::npos) {
            name = trim(std::string_view(text).substr(0, at));
            const std::string rhs = trim(std::string_view(text).substr(at + std::strlen(sym)));
            char* end = nullptr;
            out.threshold = std::strtof(rhs.c_str(), &end);
            // strtof stops at the first character it cannot use, so "0.5x" leaves end on the x and
            // is refused. An empty right side also leaves end on the terminator, hence its own
            // test.
            if (rhs.empty() || *end != '\0')
                return err = "expected a number after '" + std::string(sym) + "'", false;
            op = o;
            break;
        }
    bool negate = false;
    // A leading ! negates only when no comparison was found, so "n != 2" is not taken for a
    // negation. "!run" leaves the name "run", and the second trim allows a space after the mark.
    if (!op && !name.empty() && name[0] == '!') negate = true, name = trim(std::string_view(name).substr(1));
    auto i = c.paramIndex(name);
    if (!i) return err = "unknown parameter '" + name + "'", false;
    // The condition holds the parameter's index, not its name, so c.params must be filled before
    // this runs and keep its order afterwards.
    out.param = *i;
    const ParamType t = c.params[*i].type;
    if (!op) {
        if (t != ParamType::Bool && t != ParamType::Trigger)
            return err = "'" + name + "' is a number: compare it (>, <, ==, !=)", false;
        if (negate && t == ParamType::Trigger)
            return err = "a trigger cannot be tested for being unset", false;
        out.op = negate ? Op::IfNot : Op::If;
        return true;
    }
    if (t != ParamType::Float && t != ParamType::Int)
        return err = "'" + name + "' is not a number parameter", false;
    if (t == ParamType::Float && (*op == Op::Equals || *op == Op::NotEqual))
        return err = "float parameters compare with > or < only", false;
    out.op = *op;
    return true;
}

// The sections are parsed in a fixed order whatever their order in the file, because entry and
// transitions look up states, and conditions look up parameters, in what c already holds. An error
// inside a section mostly just clears ok, so that one load reports more of them; a section of the
// wrong kind returns at once. After false, c is only partly filled and must be dropped.
bool parseController(const std::string& name, const Value& v, const std::string& path, AnimatorController& c,
                     const Report& r) {
    c.name = name;
    bool ok = true;
    for (auto& [k, x] : v.members)
        if (k != "parameters" && k != "states" && k != "entry" && k != "transitions" && k != "comment")
            ok = false,
            r(path + "/" + k, "unknown key '" + k + "' (expected parameters, states, entry, transitions)");
    if (const Value* ps = v.member("parameters")) {
        if (ps->kind != Value::Kind::Object) return r(path + "/parameters", "expected {NAME: TYPE}"), false;
        for (auto& [pn, pv] : ps->members) {
            AnimatorParamDef d;
            d.name = pn;
            // A parameter is either the type string itself or an object {type, default}. An object
            // without a type gives a null pointer here and ends in the error below.
            const Value* type = pv.kind == Value::Kind::Object ? pv.member("type") : &pv;
            auto t = type && type->kind == Value::Kind::String ? paramType(type->s) : std::nullopt;
            if (!t) {
                ok = false;
                r(path + "/parameters/" + pn,
                  "expected \"bool\", \"trigger\", \"float\", \"int\" or {type, default}");
                // A skipped parameter is unknown to the conditions parsed later, so those that use
                // it report an error as well.
                continue;
            }
            d.type = *t;
            if (const Value* def = pv.kind == Value::Kind::Object ? pv.member("default") : nullptr) {
                // initial is a float for each parameter type, so true and false become 1 and 0.
                if (def->kind == Value::Kind::Bool)
                    d.initial = def->b ? 1.f : 0.f;
                else if (!number(*def, d.initial))
                    ok = false, r(path + "/parameters/" + pn + "/default", "expected a value");
            }
            c.params.push_back(d);
        }
    }
    const Value* ss = v.member("states");
    if (!ss || ss->kind != Value::Kind::Array || ss->items.empty())
        return r(path + "/states", "expected a list of states [{name, clip, speed}]"), false;
    for (std::size_t i = 0; i < ss->items.size(); ++i) {
        const std::string sp = path + "/states/" + std::to_string(i);
        const Value& s = ss->items[i];
        const Value* n = s.kind == Value::Kind::Object ? s.member("name") : nullptr;
        if (!n || n->kind != Value::Kind::String || n->s.empty()) {
            ok = false;
            r(sp, "expected a state {name, clip, speed}");
            continue;
        }
        // A duplicate is reported but still added; with ok false, loadFile does not put the
        // controller into the library.
        if (c.stateIndex(n->s)) ok = false, r(sp + "/name", "duplicate state '" + n->s + "'");
        AnimatorStateDef d;
        d.name = n->s;
        // Only the kind is checked: no clip is looked up here, so a name that matches no clip
        // passes.
        if (const Value* cl = s.member("clip")) {
            if (cl->kind != Value::Kind::String)
                ok = false, r(sp + "/clip", "expected a clip name");
            else
                d.clip = cl->s;
        }
        if (const Value* sp2 = s.member("speed"); sp2 && !number(*sp2, d.speed))
            ok = false, r(sp + "/speed", "expected a number");
        c.states.push_back(d);
    }
    // Without this key the controller keeps its default entry index; when present, it must name a
    // state parsed above.
    if (const Value* e = v.member("entry")) {
        auto i = e->kind == Value::Kind::String ? c.stateIndex(e->s) : std::nullopt;
        if (!i)
            ok = false, r(path + "/entry", "expected the name of one of the states");
        else
            c.entry = *i;
    }
    if (const Value* ts = v.member("transitions")) {
        if (ts->kind != Value::Kind::Array)
            return r(path + "/transitions", "expected a list of transitions"), false;
        // Transitions from any state are collected apart and put first in c.transitions, with file
        // order kept inside each group: A to B, * to C, B to A becomes * to C, A to B, B to A.
        std::vector<AnimatorTransition> anyState, fromState;
        for (std::size_t i = 0; i < ts->items.size(); ++i) {
            const std::string tp = path + "/transitions/" + std::to_string(i);
            const Value& t = ts->items[i];
            if (t.kind != Value::Kind::Object) {
                ok = false;
                r(tp, "expected a transition {from, to, when, exitTime, duration}");
                continue;
            }
            AnimatorTransition tr;
            const Value* from = t.member("from");
            const Value* to = t.member("to");
            if (!from || from->kind != Value::Kind::String) {
                ok = false;
                r(tp + "/from", "expected a state name or \"*\" (any state)");
                continue;
            }
            // For "*" nothing is assigned and tr.from keeps its default; the split at the end of
            // the loop relies on that default being kAnyState.
            if (from->s != "*") {
                auto f = c.stateIndex(from->s);
                if (!f) {
                    ok = false;
                    r(tp + "/from", "unknown state '" + from->s + "'");
                    continue;
                }
                tr.from = *f;
            }
            auto toI = to && to->kind == Value::Kind::String ? c.stateIndex(to->s) : std::nullopt;
            if (!toI) {
                ok = false;
                r(tp + "/to", "expected the name of one of the states");
                continue;
            }
            tr.to = *toI;
            if (const Value* w = t.member("when")) {
                if (w->kind != Value::Kind::Array) {
                    ok = false;
                    r(tp + "/when", "expected a list of conditions (\"run\", \"!dis\", \"speed > 0.5\")");
                } else {
                    for (std::size_t k = 0; k < w->items.size(); ++k) {
                        AnimatorCondition cond;
                        // Preset for an item that is not a string, because parseCondition, which
                        // would set err, is then not called.
                        std::string err = "expected a condition string";
                        if (w->items[k].kind != Value::Kind::String ||
                            !parseCondition(c, w->items[k].s, cond, err))
                            ok = false, r(tp + "/when/" + std::to_string(k), err);
                        else
                            tr.conditions.push_back(cond);
                    }
                }
            }
            if (const Value* x = t.member("exitTime")) {
                // Read into a local first, so that a rejected value never reaches tr.exitTime.
                float et = 0;
                if (!number(*x, et) || et < 0)
                    ok = false, r(tp + "/exitTime", "expected a normalized time, 0 or more");
                else
                    tr.exitTime = et;
            }
            if (const Value* d = t.member("duration"); d && (!number(*d, tr.duration) || tr.duration < 0))
                ok = false, r(tp + "/duration", "expected seconds, 0 or more");
            if (const Value* s = t.member("toSelf")) {
                if (s->kind != Value::Kind::Bool)
                    ok = false, r(tp + "/toSelf", "expected true or false");
                else
                    tr.toSelf = s->b;
            }
            (tr.from == AnimatorTransition::kAnyState ? anyState : fromState).push_back(tr);
        }
        c.transitions = std::move(anyState);
        c.transitions.insert(c.transitions.end(), fromState.begin(), fromState.end());
    }
    return ok;
}

}  // namespace

std::shared_ptr<const AnimatorController> ControllerLibrary::find(std::string_view name) const {
    auto it = controllers_.find(std::string(name));
    return it == controllers_.end() ? nullptr : it->second;
}

std::vector<std::string> ControllerLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [n, c] : controllers_) out.push_back(n);
    // Sorted so that the result does not depend on the order in which the container iterates.
    std::sort(out.begin(), out.end());
    return out;
}

// Replaces an entry of the same name, while holders of the old one keep it alive through their
// shared_ptr. files_ is not touched here, so a name added directly is not claimed for any file.
void ControllerLibrary::add(AnimatorController c) {
    std::string name = c.name;
    controllers_[name] = std::make_shared<const AnimatorController>(std::move(c));
}

// True means the file could be read as a library, not that each controller in it was accepted:
// refused ones are reported through r and skipped.
bool ControllerLibrary::loadFile(const std::string& file, std::vector<std::string>* errors) {
    Report r{file, errors};
    Value root;
    const Value* entries = nullptr;
    if (!anim_detail::readLibrary(file, "controllers", root, entries, r)) return false;
    for (auto& [name, v] : entries->members) {
        const std::string path = "/controllers/" + name;
        if (v.kind != Value::Kind::Object) {
            r(path, "expected a controller object");
            continue;
        }
        AnimatorController c;
        // The order of the && matters: a controller with errors does not claim its name, so
        // another file may still define it.
        if (parseController(name, v, path, c, r) &&
            anim_detail::claimName(files_, name, path, "controller", r))
            add(std::move(c));
    }
    return true;
}

void ControllerLibrary::loadFolder(const std::string& dir, std::vector<std::string>* errors) {
    // Files load in the order libraryFiles gives, and that order decides which file owns a name
    // defined in two of them.
    for (const std::string& f : anim_detail::libraryFiles(dir, "animators")) loadFile(f, errors);
}

}  // namespace engine
