#pragma once
// Subcommands of the wardfive executable and the options they share.
#include <string>

namespace CLI {
class App;
}

namespace wf {

struct CommonOptions {
    std::string scenes = WF_DEFAULT_SCENES;
    std::string dataPack;
    std::string prefs;
    std::string data;
    std::string trace;
    std::string log;
    std::string traceDetail;  // --trace-detail LIST
    std::string lang = "en";
    /// The controls the texts name: "touch", "desktop", or "" for the platform's.
    std::string controls;
};

/// Adds `wardfive play`: the windowed game (app/play.cpp).
void addPlayCommand(CLI::App& app, CommonOptions& common, int& exitCode);
/// Adds `wardfive pack DIR OUT`: the data folder as one archive, the form it takes in an app package
/// (app/pack.cpp).
void addPackCommand(CLI::App& app, int& exitCode);

}  // namespace wf
