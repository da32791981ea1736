#include <CLI/CLI.hpp>
#include <iostream>

#include "app/commands.h"

namespace wf {

// Placeholder until the window module lands: says so and exits non-zero.
void addPlayCommand(CLI::App& app, CommonOptions&, int& exitCode) {
    auto* play = app.add_subcommand("play", "Open a window and play the game");
    play->callback([&exitCode] {
        std::cerr << "wardfive play: the window is not built yet; use `wardfive run --headless`\n";
        exitCode = 1;
    });
}

}  // namespace wf
