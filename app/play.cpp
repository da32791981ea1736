// `wardfive play`: the game in a window, starting at the title scene (or --scene).
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "app/commands.h"
#include "engine/play/play.h"
#include "engine/render/display.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"

namespace wf {

namespace {
// Holds what only `play` takes. The size and safe area stay text here and are taken apart in the
// callback, which can then answer a wrong form with a message of its own.
struct PlayArgs {
    std::string scene;
    bool fullscreen = false;
    std::string size = "1280x720";
    std::string screenshot;
    double at = 0;
    bool stats = false;
    // 0 stands for "not given" and is passed on as it is.
    float dpi = 0;
    std::string safeArea;
    std::string input;
};
}  // namespace

void addPlayCommand(CLI::App& app, CommonOptions& common, int& exitCode) {
    // This function returns before main parses the command line, yet the options write into these
    // fields and the callback reads them later. The callback's copy of the shared pointer keeps
    // them alive; `common` and `exitCode` belong to main and are held by reference.
    auto args = std::make_shared<PlayArgs>();
    auto* play = app.add_subcommand("play", "Open a window and play the game");
    // These write into the same CommonOptions as the options of `run`. One subcommand runs per
    // call, so the two cannot overwrite each other.
    play->add_option("--scenes", common.scenes, "Folder of the scene files")->capture_default_str();
    play->add_option("--data-pack", common.dataPack,
                     "Run from this pack (wardfive pack) instead of --scenes");
    play->add_option("--prefs", common.prefs, "Folder of the preferences file (default: the platform's)");
    play->add_option("--data", common.data,
                     "The application's data folder (text.txt; default: the platform's)");
    play->add_option("--trace", common.trace, "Write one JSON line per engine event to this file");
    play->add_option("--log", common.log, "Log file (default: wardfive.log in the preferences folder)");
    play->add_option("--trace-detail", common.traceDetail,
                     "Opt-in trace events: lifecycle, routine, physics, ui, gui (comma-separated) or all");
    play->add_option("--lang", common.lang, "Language of the texts (scenes/text/CODE.json)");
    play->add_option("--controls", common.controls,
                     "The controls the texts name: touch or desktop (default: the platform's)");
    play->add_option("--scene", args->scene, "Scene to start (default: the first of the build list)");
    play->add_flag("--fullscreen", args->fullscreen, "Fill the screen");
    play->add_option("--size", args->size, "Window size WxH")->capture_default_str();
    auto* shot = play->add_option("--screenshot", args->screenshot, "Save a PNG of the screen, then quit");
    // Without --screenshot this option is rejected while parsing, as the time would have nothing
    // to apply to.
    play->add_option("--at", args->at, "Game seconds at which --screenshot is taken")->needs(shot);
    play->add_option("--input", args->input,
                     "Input script played over the window's input (TIME VERB ARGS per line)");
    play->add_option("--dpi", args->dpi,
                     "Screen density the layout assumes (default: the display's, else 160)");
    play->add_option("--safe-area", args->safeArea,
                     "The part of the window texts and controls keep inside, X,Y,W,H in pixels (a notch)");
    play->add_flag(
        "--stats", args->stats,
        "Show frame time (CPU, GPU), draw calls and triangles in a corner and log them once a second");
    play->callback([args, &common, &exitCode] {
        engine::PlayOptions po;
        po.scene = args->scene;
        po.display.fullscreen = args->fullscreen;
        // Both numbers must be read and be positive: 800x600 gives width 800 and height 600, while
        // "800" yields one number and "0x600" a zero width, and both are refused. Returning here
        // leaves exit code 2 before any Runtime or window exists.
        if (std::sscanf(args->size.c_str(), "%dx%d", &po.display.width, &po.display.height) != 2 ||
            po.display.width <= 0 || po.display.height <= 0) {
            std::cerr << "wardfive play: --size must look like 1280x720\n";
            exitCode = 2;
            return;
        }
        po.display.dpi = args->dpi;
        // When the option is absent, the display options keep the safe area they start with.
        if (!args->safeArea.empty()) {
            // The order is left, top, width, height. 90,0,2310,1080 keeps the leftmost 90 pixels
            // free and spans x from 90 to 2400. The left and top may be 0, but an area without
            // width or height is refused.
            int* sa = po.display.safeArea;
            if (std::sscanf(args->safeArea.c_str(), "%d,%d,%d,%d", &sa[0], &sa[1], &sa[2], &sa[3]) != 4 ||
                sa[2] <= 0 || sa[3] <= 0) {
                std::cerr << "wardfive play: --safe-area must look like 90,0,2310,1080\n";
                exitCode = 2;
                return;
            }
        }
        po.screenshot = args->screenshot;
        po.screenshotAt = args->at;
        po.stats = args->stats;
        po.inputPath = args->input;
        engine::RuntimeOptions o;
        o.scenesDir = common.scenes;
        o.dataPack = common.dataPack;
        o.prefsDir = common.prefs;
        o.dataDir = common.data;
        o.tracePath = common.trace;
        o.logPath = common.log;
        o.traceDetail = common.traceDetail;
        o.language = common.lang;
        o.controls = common.controls;
        // Taken from the machine and not from an option: where no display is available, the
        // runtime is created headless.
        o.headless = !engine::render::displayAvailable();
        o.registerTypes = game::registerGameTypes;
        // Created after the checks above, so a mistyped option touches no log, trace or
        // preferences. It lives until engine::play has returned.
        engine::Runtime rt(o);
        exitCode = engine::play(rt, po);
    });
}

}  // namespace wf

#if defined(__SANITIZE_ADDRESS__)
// Sanitizer builds only: keeps the GL drivers loaded at exit, so LeakSanitizer can name their frames and
// tests/lsan.supp can suppress what Mesa leaves behind.
extern "C" int dlclose(void*) {
    // 0 is what dlclose returns on success, so callers carry on as if the library had been
    // unloaded.
    return 0;
}
#endif
