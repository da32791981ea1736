// wardfive: the game and its developer commands.
//   wardfive play [--scene NAME]                     the game in a window
//   wardfive run --headless --scene NAME [...]       scripted headless run (tests, benchmarks)
//   wardfive validate [DIR]                          check every scene file (and its layout)
//   wardfive fmt [--check] [DIR|FILE...]             rewrite scene files in the canonical layout
//   wardfive dump --scene NAME                       what the loader makes of a scene file
//   wardfive types                                   list every registered type
#include <CLI/CLI.hpp>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/commands.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"
#include "engine/scene_io/scene_format.h"
#include "game/register.h"

namespace {

// Both folders come from --prefs, but only the cache path is resolved here: with --prefs /tmp/p
// the cache is /tmp/p/cache, without it the default folder's cache subfolder. An empty prefsDir
// itself is passed on empty. `headless` is the caller's choice and not one of the shared options.
engine::RuntimeOptions runtimeOptions(const wf::CommonOptions& c, bool headless) {
    engine::RuntimeOptions o;
    o.scenesDir = c.scenes;
    o.dataPack = c.dataPack;
    o.prefsDir = c.prefs;
    // Built nav meshes are kept beside the preferences, so a scene's next load skips the build.
    o.cacheDir = (c.prefs.empty() ? engine::Prefs::defaultDir() : c.prefs) + "/cache";
    o.dataDir = c.data;
    o.tracePath = c.trace;
    o.logPath = c.log;
    o.traceDetail = c.traceDetail;
    o.language = c.lang;
    o.controls = c.controls;
    o.headless = headless;
    o.registerTypes = game::registerGameTypes;
    return o;
}

// Fills a registry of its own, with no Runtime and no scene, so the list depends on no data
// folder. A line reads like `Name behaviour fields: a:KIND b:KIND ops: x() y(KIND)`; the fields
// and ops parts are left out when empty.
int listTypes() {
    engine::Registry reg;
    engine::registerEngineTypes(reg);
    game::registerGameTypes(reg);
    for (const auto& t : reg.types()) {
        std::cout << t->name << (t->isBehaviour ? " behaviour" : " component");
        if (!t->fields.empty()) {
            std::cout << " fields:";
            for (auto& f : t->fields) std::cout << ' ' << f.name << ':' << f.kind;
        }
        if (!t->ops.empty()) {
            std::cout << " ops:";
            // An op without an argument kind prints as `name()`, one with a kind as `name(KIND)`.
            for (auto& op : t->ops)
                std::cout << ' ' << op.name << (op.argKind.empty() ? "()" : "(" + op.argKind + ")");
        }
        std::cout << '\n';
    }
    return 0;
}

// Runs three independent checks over the same folder and prints a line for each finding, so one
// run shows all of them instead of stopping at the first. The registry has to be filled before the
// scene check, which looks at the files through it.
int validate(const std::string& dir) {
    engine::Registry reg;
    engine::registerEngineTypes(reg);
    game::registerGameTypes(reg);
    engine::SceneFiles files(dir, &reg);
    const auto issues = files.validateAll();
    for (const auto& i : issues) std::cout << i.text() << '\n';
    const auto libraryProblems = engine::checkLibraries(dir);
    for (const auto& p : libraryProblems) std::cout << p << '\n';
    const auto layout = engine::checkSceneFormat(engine::jsonFilesUnder(dir));
    for (const auto& i : layout) std::cout << i.text() << '\n';
    // The exit code depends on the sum: 2 scene issues, 0 library problems and 3 layout issues
    // report 5 and return 1. A layout difference alone is therefore enough to fail.
    const std::size_t total = issues.size() + libraryProblems.size() + layout.size();
    if (total == 0) {
        std::cout << "validate: every scene and library in " << dir << " is valid\n";
        return 0;
    }
    std::cout << "validate: " << total << " problem(s) found\n";
    return 1;
}

// Rewrites (or with `check` only lists) every scene file under `paths` not in the canonical layout.
// A file that is not JSON is reported and left as it is.
int formatFiles(const std::vector<std::string>& paths, bool check) {
    // Two counters because they end in different exit codes: `broken` counts paths that could not
    // be read as JSON, written or replaced, `bad` counts files that parsed but differ from the
    // canonical layout.
    int bad = 0, broken = 0;
    for (const auto& path : paths) {
        // A missing path is counted and the remaining paths are still processed.
        if (!std::filesystem::exists(path)) {
            std::cout << path << ": no such file or folder\n";
            ++broken;
            continue;
        }
        for (const auto& file : engine::jsonFilesUnder(path)) {
            // Binary mode keeps the bytes as they are, so the comparison below also sees a
            // difference in line endings.
            std::ifstream in(file, std::ios::binary);
            const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            std::string err;
            const auto canonical = engine::formatSceneText(text, &err);
            if (!canonical) {
                std::cout << file << ": " << err << '\n';
                ++broken;
                continue;
            }
            // A file already in the canonical layout is not written at all, so its modification
            // time stays as it was.
            if (*canonical == text) continue;
            ++bad;
            if (check) {
                std::cout << file << ": not in the canonical layout\n";
                continue;
            }
            // Written beside and renamed over, so an interrupted run never leaves half a file.
            const std::string tmp = file + ".fmt~";
            {
                // The stream lives in a block of its own so that it is flushed and closed before
                // the rename; otherwise the end of the text could still sit in its buffer when the
                // file is put in place.
                std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
                out << *canonical;
                if (!out) {
                    std::cout << file << ": cannot write " << tmp << '\n';
                    ++broken;
                    continue;
                }
            }
            // With an error_code the rename reports failure instead of throwing, so one file that
            // cannot be replaced does not end the run for the others.
            std::error_code ec;
            std::filesystem::rename(tmp, file, ec);
            if (ec) {
                std::cout << file << ": cannot replace: " << ec.message() << '\n';
                ++broken;
                continue;
            }
            std::cout << "formatted " << file << '\n';
        }
    }
    // `broken` outranks `bad`: with --check, one unparsable file and three badly laid out ones
    // return 2, not 1. Without --check, files that were rewritten still return 0.
    if (broken) return 2;
    if (check && bad) {
        std::cout << "fmt: " << bad << " file(s) not in the canonical layout (run `wardfive fmt`)\n";
        return 1;
    }
    return 0;
}

// Calls itself for the elements of arrays and objects, so nested values print on one line, such as
// `[1, true, "a"]`. The text is for reading and comparing dumps, not for parsing back: strings are
// quoted but not escaped, and object keys are bare.
std::string valueText(const engine::Value& v) {
    using K = engine::Value::Kind;
    switch (v.kind) {
        case K::Null:
            return "null";
        case K::Bool:
            return v.b ? "true" : "false";
        case K::Number: {
            char buf[32];
            // Nine significant digits tell any two floats apart: 0.5 prints as 0.5, while a value
            // that came from a float 0.1 prints as 0.100000001. The longest such text is well
            // under 32 characters.
            std::snprintf(buf, sizeof buf, "%.9g", v.n);
            return buf;
        }
        case K::String:
            return '"' + v.s + '"';
        case K::Ref:
            // The file id is preferred, and the name stands in for objects that have none. An
            // unset reference prints as `@null`, which keeps it apart from a plain null value.
            return v.ref ? "@" + (v.ref->fileId().empty() ? v.ref->name() : v.ref->fileId()) : "@null";
        case K::Array: {
            std::string s = "[";
            for (std::size_t i = 0; i < v.items.size(); ++i) s += (i ? ", " : "") + valueText(v.items[i]);
            return s + "]";
        }
        case K::Object: {
            std::string s = "{";
            for (std::size_t i = 0; i < v.members.size(); ++i)
                s += (i ? ", " : "") + v.members[i].first + ": " + valueText(v.members[i].second);
            return s + "}";
        }
    }
    // The switch has no default case, so a compiler that warns about unhandled enumerators can
    // point out a Kind added later; until it gets a text, its values print as "?".
    return "?";
}

// Uses the same nine digits as valueText, so coordinates in the transform part and numbers in the
// fields compare alike.
std::string vecText(const engine::Vec3& v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "[%.9g, %.9g, %.9g]", v.x, v.y, v.z);
    return buf;
}

// Every object the loader makes of a scene file, in creation order, with its transform and every field
// of its components as they read back: prefabs expanded, texts looked up.
int dumpScene(const std::string& dir, const std::string& name, const std::string& lang) {
    engine::Registry reg;
    engine::registerEngineTypes(reg);
    game::registerGameTypes(reg);
    engine::SceneFiles files(dir, &reg);
    // Set before the build, since the text fields printed below hold what was looked up in this
    // language.
    files.setLanguage(lang);
    // The scene is filled without a Runtime and no frame is run on it, so the dump shows the state
    // after loading, before any update.
    engine::Scene scene(nullptr, name, -1);
    std::vector<engine::SceneIssue> issues;
    if (!files.build(name, scene, &issues)) {
        for (const auto& i : issues) std::cout << i.text() << '\n';
        return 2;
    }
    // A running number from 0, which still identifies an object when its id is empty or its name
    // is repeated.
    int n = 0;
    for (const auto& o : scene.objects()) {
        const engine::Transform& t = o->transform();
        std::cout << n++ << " id=" << o->fileId() << " name=" << o->name() << " tag=" << o->tag()
                  << " active=" << o->activeSelf()
                  << " parent=" << (t.parent() ? t.parent()->gameObject().name() : std::string("-"))
                  << " pos=" << vecText(t.localPosition()) << " rot=" << vecText(t.localEulerAngles())
                  << " scale=" << vecText(t.localScale()) << '\n';
        for (const auto& c : o->components()) {
            // A component without type information prints as "?" with no fields, as there is no
            // list to read them from.
            const engine::TypeInfo* ti = c->typeInfo();
            std::cout << "  " << (ti ? ti->name : "?") << " enabled=" << c->enabled();
            // Fields that have no getter are skipped. The others are read from the component
            // itself, so a default that the scene file never mentions is shown too.
            if (ti)
                for (const auto& f : ti->fields)
                    if (f.get) std::cout << ' ' << f.name << '=' << valueText(f.get(*c));
            std::cout << '\n';
        }
    }
    return 0;
}

}  // namespace

// Each subcommand binds its options to variables and registers a callback; app.parse fills the
// variables and then runs the chosen callback, which leaves its result in exitCode. The callbacks
// hold references to these locals, so the locals must stay alive until parse returns.
int main(int argc, char** argv) {
    CLI::App app{"Ward Five"};
    // Exactly one subcommand is required, so a bare `wardfive` is a parse error and does not start
    // the game.
    app.require_subcommand(1);
    wf::CommonOptions common;
    int exitCode = 0;

    auto addCommon = [&](CLI::App* sub) {
        sub->add_option("--scenes", common.scenes, "Folder of the scene files")->capture_default_str();
        sub->add_option("--data-pack", common.dataPack,
                        "Run from this pack (wardfive pack) instead of --scenes");
        sub->add_option("--prefs", common.prefs, "Folder of the preferences file (default: the platform's)");
        sub->add_option("--data", common.data,
                        "The application's data folder (text.txt; default: the platform's)");
        sub->add_option("--trace", common.trace, "Write one JSON line per engine event to this file");
        sub->add_option("--log", common.log, "Log file (default: wardfive.log in the preferences folder)");
        sub->add_option("--trace-detail", common.traceDetail,
                        "Opt-in trace events: lifecycle, routine, physics, ui, gui (comma-separated) or all");
        sub->add_option("--lang", common.lang, "Language of the texts (scenes/text/CODE.json)");
        sub->add_option("--controls", common.controls,
                        "The controls the texts name: touch or desktop (default: the platform's)");
    };

    engine::HeadlessOptions ho;
    bool headless = false;
    double seconds = 0;
    long frames = 0;
    auto* run = app.add_subcommand("run", "Run a scene without a window, with an input script");
    addCommon(run);
    run->add_flag("--headless", headless, "No window (the only mode of `run`)");
    run->add_option("--scene", ho.scene, "Scene to start")->required();
    run->add_option("--input", ho.inputPath, "Input script (TIME VERB ARGS per line)");
    auto* secOpt = run->add_option("--seconds", seconds, "Stop after this many seconds of frames");
    auto* frameOpt = run->add_option("--frames", frames, "Stop after this many frames");
    // Giving both limits is rejected while parsing, so the callback sees one of them at most.
    secOpt->excludes(frameOpt);
    run->callback([&] {
        // count() tells whether the option was given, whatever its value: --seconds 0 is still
        // passed on, while a limit not given leaves the default in HeadlessOptions untouched.
        if (secOpt->count()) ho.seconds = seconds;
        if (frameOpt->count()) ho.frames = frames;
        // Created inside the callback, because the options have their final values only once
        // parsing is done.
        engine::Runtime rt(runtimeOptions(common, true));
        exitCode = engine::runHeadless(rt, ho);
    });

    // A copy of the default, so the folder given to `validate` does not change common.scenes.
    std::string dir = common.scenes;
    auto* val = app.add_subcommand("validate", "Check every scene file of a folder");
    val->add_option("dir", dir, "Folder of the scene files")->capture_default_str();
    val->callback([&] { exitCode = validate(dir); });

    std::vector<std::string> fmtPaths;
    bool fmtCheck = false;
    auto* fmt =
        app.add_subcommand("fmt", "Rewrite scene, prefab, text and library files in the canonical layout");
    fmt->add_option("paths", fmtPaths, "Files or folders (default: the scenes folder)");
    fmt->add_flag("--check", fmtCheck, "Change nothing; list the files not in the canonical layout (exit 1)");
    fmt->callback([&] {
        // `fmt` has no --scenes option, so without paths it works on the built-in default folder.
        if (fmtPaths.empty()) fmtPaths.push_back(common.scenes);
        exitCode = formatFiles(fmtPaths, fmtCheck);
    });

    std::string dumpName;
    auto* dump = app.add_subcommand("dump", "Print every object and field the loader makes of a scene file");
    // Only these shared options are offered, because dumpScene creates no Runtime that could use
    // the rest.
    dump->add_option("--scenes", common.scenes, "Folder of the scene files")->capture_default_str();
    dump->add_option("--lang", common.lang, "Language of the texts (scenes/text/CODE.json)");
    dump->add_option("--scene", dumpName, "Scene to print")->required();
    dump->callback([&] { exitCode = dumpScene(common.scenes, dumpName, common.lang); });

    auto* types = app.add_subcommand("types", "List every registered component type");
    types->callback([&] { exitCode = listTypes(); });

    wf::addPlayCommand(app, common, exitCode);
    wf::addPackCommand(app, exitCode);

    // CLI11 also reports --help through a ParseError; app.exit prints the help or the error
    // message and returns the matching code, 0 for help.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return exitCode;
}
