// clips.json: {"clips": {NAME: {"wrap", "length", "curves": [...], "events": [...]}}}. See docs/libraries.md.
#include <cmath>

#include "engine/anim/clip.h"
#include "library_files.h"

namespace engine {
using anim_detail::number;
using anim_detail::Report;

namespace {

// "position" / "rotation" / "scale" / "color" keys hold lists: one curve per component.
int vectorWidth(std::string_view prop, CurveProperty& first) {
    // The comma expression sets first to the property's first component and then yields the width.
    // An unknown name falls through to 0 with first untouched, which sends the caller to the
    // single-number properties.
    if (prop == "position") return first = CurveProperty::PositionX, 3;
    if (prop == "rotation") return first = CurveProperty::RotationX, 3;
    if (prop == "scale") return first = CurveProperty::ScaleX, 3;
    if (prop == "color") return first = CurveProperty::ColorR, 4;
    return 0;
}

// Builds the curves in a local list and appends them to clip only at the end, so an entry with an
// error adds nothing. It stops at its first problem, but the caller goes on to the next entry, so
// one load can report several.
bool parseCurves(const Value& c, const std::string& path, AnimClip& clip, const Report& r) {
    if (c.kind != Value::Kind::Object) return r(path, "expected a curve object {property, keys}"), false;
    const Value* prop = c.member("property");
    const Value* keys = c.member("keys");
    if (!prop || prop->kind != Value::Kind::String)
        return r(path + "/property",
                 "expected a property name (position.x, rotation.y, scale, alpha, color, active...)"),
               false;
    if (!keys || keys->kind != Value::Kind::Array || keys->items.empty())
        return r(path + "/keys", "expected a list of [time, value] keys"), false;
    std::string childPath;
    if (const Value* p = c.member("path")) {
        if (p->kind != Value::Kind::String) return r(path + "/path", "expected a child path string"), false;
        childPath = p->s;
    }
    Interp interp = Interp::Linear;
    if (const Value* i = c.member("interp")) {
        if (i->kind == Value::Kind::String && i->s == "linear")
            interp = Interp::Linear;
        else if (i->kind == Value::Kind::String && i->s == "step")
            interp = Interp::Step;
        else if (i->kind == Value::Kind::String && i->s == "smooth")
            interp = Interp::Smooth;
        else
            return r(path + "/interp", "expected \"linear\", \"step\" or \"smooth\""), false;
    }
    CurveProperty first = CurveProperty::PositionX;
    int width = vectorWidth(prop->s, first);
    if (!width) {
        auto p = curvePropertyFromName(prop->s);
        if (!p) return r(path + "/property", "unknown property '" + prop->s + "'"), false;
        first = *p;
    }
    std::vector<Curve> out(width ? width : 1);
    for (int k = 0; k < int(out.size()); ++k) {
        out[k].path = childPath;
        // Counts up from the first component, so the enumerators of a list property must stay
        // consecutive and in list order: element k of a rotation key goes to RotationX + k.
        out[k].property = CurveProperty(unsigned(first) + unsigned(k));
        out[k].interp = interp;
        // A colour given as three numbers leaves alpha alone.
    }
    for (std::size_t i = 0; i < keys->items.size(); ++i) {
        const std::string kp = path + "/keys/" + std::to_string(i);
        const Value& key = keys->items[i];
        float t = 0;
        if (key.kind != Value::Kind::Array || key.items.size() != 2 || !number(key.items[0], t) || !(t >= 0))
            return r(kp, "expected [time, value] with a time of 0 or more"), false;
        const Value& val = key.items[1];
        if (!width) {
            float x = 0;
            // Booleans become 1 or 0 and have to be handled first, because number() refuses them.
            if (val.kind == Value::Kind::Bool)
                x = val.b ? 1.f : 0.f;
            else if (!number(val, x))
                return r(kp + "/1", "expected a number"), false;
            out[0].keys.push_back({t, x});
            continue;
        }
        // For color, [1, 0.5, 0] fills out[0] to out[2] and gives out[3] no key at this time,
        // while a list of four fills them all.
        const bool colorRgb = width == 4 && val.kind == Value::Kind::Array && val.items.size() == 3;
        if (val.kind != Value::Kind::Array || (val.items.size() != std::size_t(width) && !colorRgb))
            return r(kp + "/1", "expected a list of " + std::to_string(width) + " numbers"), false;
        for (std::size_t k = 0; k < val.items.size(); ++k) {
            float x = 0;
            if (!number(val.items[k], x))
                return r(kp + "/1/" + std::to_string(k), "expected a number"), false;
            out[k].keys.push_back({t, x});
        }
    }
    // When each color key had three numbers, the fourth curve is empty and is dropped here. The
    // other curves have at least one key, since an empty key list was refused above.
    for (Curve& cv : out)
        if (!cv.keys.empty()) clip.curves.push_back(std::move(cv));
    return true;
}

bool parseEvent(const Value& e, const std::string& path, AnimClip& clip, const Report& r) {
    if (e.kind != Value::Kind::Object)
        return r(path, "expected an event object {time, function, arg}"), false;
    ClipEvent ev;
    const Value* t = e.member("time");
    const Value* f = e.member("function");
    if (!t || !number(*t, ev.time) || !(ev.time >= 0))
        return r(path + "/time", "expected a time of 0 or more"), false;
    if (!f || f->kind != Value::Kind::String || f->s.empty())
        return r(path + "/function", "expected the name of the operation to call"), false;
    ev.function = f->s;
    // arg is optional and limited to plain values: a list or an object is refused, and without the
    // key ev.arg keeps its default.
    if (const Value* a = e.member("arg")) {
        if (a->kind != Value::Kind::String && a->kind != Value::Kind::Number &&
            a->kind != Value::Kind::Bool && a->kind != Value::Kind::Null)
            return r(path + "/arg", "expected a string, a number or true/false"), false;
        ev.arg = *a;
    }
    clip.events.push_back(std::move(ev));
    return true;
}

}  // namespace

// Null means there is no clip of that name. The returned shared_ptr keeps its clip alive even
// after add puts another one under the same name.
std::shared_ptr<const AnimClip> ClipLibrary::find(std::string_view name) const {
    auto it = clips_.find(std::string(name));
    return it == clips_.end() ? nullptr : it->second;
}

void ClipLibrary::add(AnimClip clip) {
    // Has to run before the clip is stored, because the library holds it as const from then on.
    clip.finish();
    // Copied out first, since the clip is moved from on the next line.
    std::string name = clip.name;
    clips_[name] = std::make_shared<const AnimClip>(std::move(clip));
}

// Returns false only when the file as a whole cannot be used. A bad clip is reported and left out
// while the others still load, and the result stays true.
bool ClipLibrary::loadFile(const std::string& file, std::vector<std::string>* errors) {
    Report r{file, errors};
    Value root;
    const Value* entries = nullptr;
    if (!anim_detail::readLibrary(file, "clips", root, entries, r)) return false;
    for (auto& [name, c] : entries->members) {
        const std::string path = "/clips/" + name;
        if (c.kind != Value::Kind::Object) {
            r(path, "expected a clip object {wrap, length, curves, events}");
            continue;
        }
        AnimClip clip;
        clip.name = name;
        bool ok = true;
        for (auto& [k, v] : c.members) {
            if (k == "wrap") {
                auto m = v.kind == Value::Kind::String ? wrapModeFromName(v.s) : std::nullopt;
                // WrapMode::Default is refused even if the name lookup yields it: a clip names an
                // actual mode or leaves the key out.
                if (!m || *m == WrapMode::Default)
                    ok = false, r(path + "/wrap", "expected \"once\", \"loop\" or \"clamp\"");
                else
                    clip.wrap = *m;
            } else if (k == "length") {
                if (!number(v, clip.length) || !(clip.length >= 0))
                    ok = false, r(path + "/length", "expected seconds, 0 or more");
            } else if (k == "curves") {
                // The &= below calls the parser for each item even after ok has turned false, so
                // errors in later items are still reported.
                if (v.kind != Value::Kind::Array)
                    ok = false, r(path + "/curves", "expected a list of curves");
                else
                    for (std::size_t i = 0; i < v.items.size(); ++i)
                        ok &= parseCurves(v.items[i], path + "/curves/" + std::to_string(i), clip, r);
            } else if (k == "events") {
                if (v.kind != Value::Kind::Array)
                    ok = false, r(path + "/events", "expected a list of events");
                else
                    for (std::size_t i = 0; i < v.items.size(); ++i)
                        ok &= parseEvent(v.items[i], path + "/events/" + std::to_string(i), clip, r);
            } else if (k != "comment") {
                ok = false;
                r(path + "/" + k, "unknown key '" + k + "' (expected wrap, length, curves, events)");
            }
        }
        // The name is claimed only when the clip has no errors, so a broken clip does not keep
        // another file from defining that name.
        if (ok && anim_detail::claimName(files_, name, path, "clip", r)) add(std::move(clip));
    }
    return true;
}

void ClipLibrary::loadFolder(const std::string& dir, std::vector<std::string>* errors) {
    // The result is ignored so that one unreadable file does not stop the rest; loadFile has
    // already reported it.
    for (const std::string& f : anim_detail::libraryFiles(dir, "clips")) loadFile(f, errors);
}

}  // namespace engine
