// The canonical layout of scene files: see scene_format.h and docs/scenes.md.
#include "engine/scene_io/scene_format.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "json_value.h"

namespace engine {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::size_t kWidth = 120;

// What a JSON value is in a scene file; it picks the key order and the layout.
enum class Ctx {
    Generic,        // settings, library entries, overrides: "comment" first, the rest alphabetical
    Fields,         // a component's "fields", an instance's "set": alphabetical, filled onto lines
    Component,      // "type", "enabled", "comment", fields alphabetical, "fields"
    Object,         // header keys, then "comment", "set", other keys, "components", "children"
    SceneRoot,      // "scene", "comment", "settings", other keys, "objects"
    ObjectList,     // "objects", "children": one object after the other
    ComponentList,  // "components": one component a line
};

struct KeyOrder {
    std::vector<std::string> first, last;
};

const KeyOrder& orderOf(Ctx ctx) {
    static const KeyOrder generic{{"comment"}, {}};
    static const KeyOrder fields{{}, {}};
    static const KeyOrder component{{"type", "enabled", "comment"}, {"fields"}};
    static const KeyOrder object{
        {"id", "name", "prefab", "tag", "active", "position", "rotation", "scale", "comment", "set"},
        {"components", "children"}};
    static const KeyOrder scene{{"scene", "comment", "settings"}, {"objects"}};
    switch (ctx) {
        case Ctx::Fields:
            return fields;
        case Ctx::Component:
            return component;
        case Ctx::Object:
            return object;
        case Ctx::SceneRoot:
            return scene;
        default:
            return generic;
    }
}

// The keys of an object in their canonical order.
std::vector<std::string> orderedKeys(const json& o, Ctx ctx) {
    const KeyOrder& order = orderOf(ctx);
    std::vector<std::string> keys;
    for (const auto& k : order.first)
        if (o.contains(k)) keys.push_back(k);
    for (auto& [k, v] : o.items())  // std::map order: alphabetical
        if (std::find(order.first.begin(), order.first.end(), k) == order.first.end() &&
            std::find(order.last.begin(), order.last.end(), k) == order.last.end())
            keys.push_back(k);
    for (const auto& k : order.last)
        if (o.contains(k)) keys.push_back(k);
    return keys;
}

// The context of the value under `key` of an object in context `ctx`.
Ctx memberCtx(Ctx ctx, const std::string& key) {
    if (ctx == Ctx::SceneRoot && key == "objects") return Ctx::ObjectList;
    if (ctx == Ctx::Object && key == "children") return Ctx::ObjectList;
    if (ctx == Ctx::Object && key == "components") return Ctx::ComponentList;
    if (ctx == Ctx::Component && key == "fields") return Ctx::Fields;
    if (ctx == Ctx::Object && key == "set") return Ctx::Fields;
    return Ctx::Generic;
}

Ctx itemCtx(Ctx ctx) {
    if (ctx == Ctx::ObjectList) return Ctx::Object;
    if (ctx == Ctx::ComponentList) return Ctx::Component;
    return Ctx::Generic;
}

std::string scalar(const json& j) {
    return j.dump(-1, ' ', false, json::error_handler_t::strict);
}

std::string key(const std::string& k) {
    return scalar(json(k)) + ": ";
}

// The one-line form: `{ "a": 1, "b": [1, 2] }`.
std::string inlineText(const json& j, Ctx ctx) {
    if (j.is_object()) {
        if (j.empty()) return "{}";
        std::string s = "{ ";
        bool first = true;
        for (const auto& k : orderedKeys(j, ctx)) {
            if (!first) s += ", ";
            first = false;
            s += key(k) + inlineText(j[k], memberCtx(ctx, k));
        }
        return s + " }";
    }
    if (j.is_array()) {
        std::string s = "[";
        bool first = true;
        for (const auto& x : j) {
            if (!first) s += ", ";
            first = false;
            s += inlineText(x, itemCtx(ctx));
        }
        return s + "]";
    }
    return scalar(j);
}

bool isScalar(const json& j) {
    return !j.is_object() && !j.is_array();
}

class Writer {
public:
    std::string out;

    // Writes `j` at the current column; `tail` characters will follow it on its last line.
    void value(const json& j, Ctx ctx, std::size_t tail) {
        if (ctx == Ctx::SceneRoot) return members(j, ctx, orderedKeys(j, ctx), tail, false);
        if (ctx == Ctx::Object) return object(j, tail);
        const std::string s = inlineText(j, ctx);
        if (isScalar(j) || j.empty() || col() + s.size() + tail <= kWidth) {
            out += s;
            return;
        }
        if (j.is_object() && fills(ctx)) return members(j, ctx, orderedKeys(j, ctx), tail, true);
        if (j.is_object()) return block(j, ctx);
        array(j, ctx, tail);
    }

private:
    std::size_t col() const {
        const auto nl = out.rfind('\n');
        return nl == std::string::npos ? out.size() : out.size() - nl - 1;
    }
    // The indentation of the line being written.
    std::size_t lineIndent() const {
        const auto nl = out.rfind('\n');
        const std::size_t start = nl == std::string::npos ? 0 : nl + 1;
        const auto text = out.find_first_not_of(' ', start);
        return (text == std::string::npos ? out.size() : text) - start;
    }
    void newline(std::size_t indent) { out += "\n" + std::string(indent, ' '); }
    static bool fills(Ctx ctx) { return ctx == Ctx::Component || ctx == Ctx::Fields; }

    // `{ "k": v, ...}` broken over lines; continuation lines start two columns right of the brace.
    // With `fill`, members share a line while they fit; otherwise one member a line.
    void members(const json& j, Ctx ctx, const std::vector<std::string>& keys, std::size_t tail, bool fill) {
        const std::size_t indent = col() + 2;
        out += "{ ";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const bool last = i + 1 == keys.size();
            const std::size_t after = last ? tail + 2 : 1;
            const Ctx sub = memberCtx(ctx, keys[i]);
            const std::string one = key(keys[i]) + inlineText(j[keys[i]], sub);
            if (i > 0) {
                if (fill && col() + 1 + one.size() + after <= kWidth && sub != Ctx::ObjectList &&
                    sub != Ctx::ComponentList)
                    out += " ";
                else
                    newline(indent);
            }
            out += key(keys[i]);
            value(j[keys[i]], sub, after);
            out += last ? " }" : ",";
        }
    }

    // A library entry or settings object too long for a line: one member a line, the closing brace on
    // its own line.
    void block(const json& j, Ctx ctx) {
        const std::size_t indent = lineIndent();
        const auto keys = orderedKeys(j, ctx);
        out += "{";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            newline(indent + 2);
            out += key(keys[i]);
            value(j[keys[i]], memberCtx(ctx, keys[i]), 1);
            if (i + 1 < keys.size()) out += ",";
        }
        newline(indent);
        out += "}";
    }

    // A list: objects and components one an entry a line, scalars filled onto lines.
    void array(const json& j, Ctx ctx, std::size_t tail) {
        const Ctx sub = itemCtx(ctx);
        const bool fill = std::all_of(j.begin(), j.end(), [](const json& x) {
            return isScalar(x) || (x.is_array() && std::all_of(x.begin(), x.end(), isScalar));
        });
        if (!fill && ctx == Ctx::Generic) {
            const std::size_t indent = lineIndent();
            out += "[";
            for (std::size_t i = 0; i < j.size(); ++i) {
                newline(indent + 2);
                value(j[i], sub, 1);
                if (i + 1 < j.size()) out += ",";
            }
            newline(indent);
            out += "]";
            return;
        }
        const bool own = ctx == Ctx::ObjectList || ctx == Ctx::ComponentList;
        const std::size_t indent = own ? lineIndent() : col() + 2;
        out += own ? "[" : "[ ";
        for (std::size_t i = 0; i < j.size(); ++i) {
            const bool last = i + 1 == j.size();
            const std::size_t after = last ? tail + 2 : 1;
            if (own) {
                newline(indent + 2);
            } else if (i > 0) {
                const std::string s = inlineText(j[i], sub);
                if (fill && col() + 1 + s.size() + after <= kWidth)
                    out += " ";
                else
                    newline(indent);
            }
            value(j[i], sub, after);
            out += last ? " ]" : ",";
        }
    }

    // An object of a scene: one line if it has no children and fits; otherwise its header keys filled
    // onto the first line(s), then one line for each other key and each component, and its children.
    void object(const json& o, std::size_t tail) {
        if (!o.is_object()) {
            out += inlineText(o, Ctx::Generic);
            return;
        }
        const std::string s = inlineText(o, Ctx::Object);
        if (!o.contains("children") && col() + s.size() + tail <= kWidth) {
            out += s;
            return;
        }
        static const std::vector<std::string> header{"id",     "name",     "prefab",   "tag",
                                                     "active", "position", "rotation", "scale"};
        const std::vector<std::string> keys = orderedKeys(o, Ctx::Object);
        const std::size_t indent = col() + 2;
        out += "{ ";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::string& k = keys[i];
            const bool last = i + 1 == keys.size();
            const std::size_t after = last ? tail + 2 : 1;
            const bool isHeader = std::find(header.begin(), header.end(), k) != header.end();
            if (i > 0) {
                const std::string one = key(k) + inlineText(o[k], Ctx::Generic);
                if (isHeader && col() + 1 + one.size() + after <= kWidth)
                    out += " ";
                else
                    newline(indent);
            }
            out += key(k);
            value(o[k], memberCtx(Ctx::Object, k), after);
            out += last ? " }" : ",";
        }
    }
};

}  // namespace

std::optional<std::string> formatSceneText(const std::string& text, std::string* error) {
    auto j = parseJsonText(text, error);
    if (!j) return std::nullopt;
    try {
        Writer w;
        const bool scene = j->is_object() && j->contains("objects");
        const bool object =
            j->is_object() && !scene && (j->contains("components") || j->contains("children"));
        if (scene)
            w.value(*j, Ctx::SceneRoot, 0);
        else if (object)
            w.value(*j, Ctx::Object, 0);
        else if (j->is_object() && !j->empty())
            // A library file: one top-level key a line.
            w.value(*j, Ctx::SceneRoot, 0);
        else
            w.value(*j, Ctx::Generic, 0);
        return w.out + "\n";
    } catch (const json::exception& e) {
        if (error) *error = std::string("cannot be written back: ") + e.what();
        return std::nullopt;
    }
}

std::vector<std::string> jsonFilesUnder(const std::string& path) {
    std::vector<std::string> files;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return {path};
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".json")
            files.push_back(it->path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<SceneIssue> checkSceneFormat(const std::vector<std::string>& paths) {
    std::vector<SceneIssue> issues;
    for (const auto& file : paths) {
        auto text = readTextFile(file);
        if (!text) {
            issues.push_back({file, "", "cannot open the file"});
            continue;
        }
        std::string err;
        auto canonical = formatSceneText(*text, &err);
        if (!canonical)
            issues.push_back({file, "", err});
        else if (*canonical != *text)
            issues.push_back(
                {file, "", "not in the canonical layout (`wardfive fmt " + file + "` rewrites it)"});
    }
    return issues;
}

}  // namespace engine
