// wardfive: the game and its developer commands.
//   wardfive play [--scene NAME]                     the game in a window
//   wardfive run --headless --scene NAME [...]       scripted headless run (tests, benchmarks)
//   wardfive validate [DIR]                          check every scene file
//   wardfive types                                   list every registered type
#include <CLI/CLI.hpp>
#include <iostream>

#include "app/commands.h"
#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"

namespace {

engine::RuntimeOptions runtimeOptions(const wf::CommonOptions& c, bool headless) {
    engine::RuntimeOptions o;
    o.scenesDir = c.scenes;
    o.prefsDir = c.prefs;
    o.dataDir = c.dataFolder();
    o.tracePath = c.trace;
    o.headless = headless;
    o.registerTypes = game::registerGameTypes;
    return o;
}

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
            for (auto& op : t->ops)
                std::cout << ' ' << op.name << (op.argKind.empty() ? "()" : "(" + op.argKind + ")");
        }
        std::cout << '\n';
    }
    return 0;
}

int validate(const std::string& dir) {
    engine::Registry reg;
    engine::registerEngineTypes(reg);
    game::registerGameTypes(reg);
    engine::SceneFiles files(dir, &reg);
    const auto issues = files.validateAll();
    for (const auto& i : issues) std::cout << i.text() << '\n';
    const auto libraryProblems = engine::checkLibraries(dir);
    for (const auto& p : libraryProblems) std::cout << p << '\n';
    const std::size_t total = issues.size() + libraryProblems.size();
    if (total == 0) {
        std::cout << "validate: every scene and library in " << dir << " is valid\n";
        return 0;
    }
    std::cout << "validate: " << total << " problem(s) found\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Ward Five"};
    app.require_subcommand(1);
    wf::CommonOptions common;
    int exitCode = 0;

    auto addCommon = [&](CLI::App* sub) {
        sub->add_option("--scenes", common.scenes, "Folder of the scene files")->capture_default_str();
        sub->add_option("--prefs", common.prefs, "Folder of the preferences file");
        sub->add_option("--data", common.data,
                        "The application's data folder (text.txt); default SCENES/data");
        sub->add_option("--trace", common.trace, "Write one JSON line per engine event to this file");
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
    secOpt->excludes(frameOpt);
    run->callback([&] {
        if (secOpt->count()) ho.seconds = seconds;
        if (frameOpt->count()) ho.frames = frames;
        engine::Runtime rt(runtimeOptions(common, true));
        exitCode = engine::runHeadless(rt, ho);
    });

    std::string dir = common.scenes;
    auto* val = app.add_subcommand("validate", "Check every scene file of a folder");
    val->add_option("dir", dir, "Folder of the scene files")->capture_default_str();
    val->callback([&] { exitCode = validate(dir); });

    auto* types = app.add_subcommand("types", "List every registered component type");
    types->callback([&] { exitCode = listTypes(); });

    wf::addPlayCommand(app, common, exitCode);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return exitCode;
}
