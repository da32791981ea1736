// `wardfive pack DIR OUT`: the data folder as one archive, the form the data takes inside an app package.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>

#include <unistd.h>

#include "app/commands.h"
#include "engine/assets/assets.h"
#include "engine/render/display.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"

namespace wf {

namespace {
struct PackArgs {
    std::string dir = WF_DEFAULT_SCENES;
    std::string out;
    std::string font;
    bool noFont = false;
    bool noNav = false;
};
}  // namespace

void addPackCommand(CLI::App& app, int& exitCode) {
    auto args = std::make_shared<PackArgs>();
    auto* pack =
        app.add_subcommand("pack", "Write the data folder into one pack (what an app package ships)");
    pack->add_option("dir", args->dir, "Folder of the scene files")->required();
    pack->add_option("out", args->out, "The pack to write")->required();
    pack->add_option("--font", args->font, "Font to ship as fonts/DejaVuSans.ttf (default: the system's)");
    pack->add_flag("--no-font", args->noFont,
                   "Ship no font (texts then use the system's, where there is one)");
    pack->add_flag("--no-nav", args->noNav,
                   "Bake no nav meshes (each scene then builds its mesh when it first loads)");
    pack->callback([args, &exitCode] {
        engine::assets::PackOptions o;
        // A phone has no system fonts: the pack brings the one the texts are drawn with.
        if (!args->noFont && !engine::assets::isFile(args->dir + "/fonts/DejaVuSans.ttf")) {
            const std::string font = args->font.empty() ? engine::render::systemFontFile() : args->font;
            if (font.empty()) {
                std::cerr << "wardfive pack: no font found to ship (give --font FILE or --no-font)\n";
                exitCode = 2;
                return;
            }
            o.extra.emplace_back("fonts/DejaVuSans.ttf", font);
        }
        // Each scene's nav mesh is built now and shipped, so a phone does not build it at the scene's load.
        namespace fs = std::filesystem;
        const fs::path tmp = fs::temp_directory_path() / ("wardfive-pack-" + std::to_string(::getpid()));
        if (!args->noNav) {
            engine::RuntimeOptions ro;
            ro.scenesDir = args->dir;
            ro.prefsDir = ro.dataDir = (tmp / "prefs").string();
            ro.logPath = (tmp / "bake.log").string();
            ro.registerTypes = game::registerGameTypes;
            const auto baked = engine::bakeNavMeshes(ro, (tmp / "nav").string());
            o.extra.insert(o.extra.end(), baked.begin(), baked.end());
            std::cout << "pack: " << baked.size() << " nav meshes baked\n";
        }
        std::string err;
        auto sum = engine::assets::writePack(args->dir, args->out, o, &err);
        std::error_code ec;
        fs::remove_all(tmp, ec);
        if (!sum) {
            std::cerr << "wardfive pack: " << err << '\n';
            exitCode = 1;
            return;
        }
        std::cout << "pack: " << sum->files << " files, " << sum->bytes << " bytes -> " << args->out << '\n';
    });
}

}  // namespace wf
