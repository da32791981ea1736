// The sample scenes run through the headless runner as a player would run them from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;

struct SampleRun {
    int code = -1;
    std::vector<std::string> lines;
    std::vector<std::string> with(const std::string& text) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.find(text) != std::string::npos) out.push_back(l);
        return out;
    }
};

// `wardfive run --headless --scenes scenes/samples/DIR --scene NAME --input DIR/walk.input --trace ...`
SampleRun runSample(const std::string& dir, const std::string& scene, double seconds) {
    testing_support::TempDir tmp;
    const std::string folder = testing_support::sourceDir() + "/scenes/samples/" + dir;
    const std::string trace = (fs::path(tmp.path()) / "trace.jsonl").string();
    SampleRun r;
    {
        engine::log::setConsole(false);
        engine::RuntimeOptions o;
        o.scenesDir = folder;
        o.prefsDir = tmp.path();
        o.tracePath = trace;
        o.registerTypes = game::registerGameTypes;
        engine::Runtime rt(o);
        r.code = engine::runHeadless(
            rt, {.scene = scene, .inputPath = folder + "/walk.input", .seconds = seconds});
        engine::log::setConsole(true);
    }
    std::ifstream f(trace);
    for (std::string line; std::getline(f, line);) r.lines.push_back(line);
    return r;
}

TEST(Samples, TriggerWalkLogsOneEnterAndOneLeaveOfTheZone) {
    const SampleRun r = runSample("trigger_walk", "trigger_walk", 10);
    ASSERT_EQ(r.code, 0);
    ASSERT_FALSE(r.with("\"ev\":\"app.quit\"").empty()) << "the input script ends the run";
    EXPECT_TRUE(r.with("\"ev\":\"error\"").empty()) << r.with("\"ev\":\"error\"").front();
    const auto enters = r.with("\"ev\":\"trigger.enter\""), exits = r.with("\"ev\":\"trigger.exit\"");
    ASSERT_EQ(enters.size(), 1u);
    ASSERT_EQ(exits.size(), 1u);
    for (const auto& l : {enters[0], exits[0]}) {
        EXPECT_NE(l.find("\"trigger\":\"Zone\""), std::string::npos) << l;
        EXPECT_NE(l.find("\"other\":\"Player\""), std::string::npos) << l;
    }
    // Walking at 4 units/s from 0.5 s, the capsule (radius 0.4) reaches the zone's near side (z = 4) after
    // about 0.9 s and leaves its far side (z = 6) about 0.7 s later.
    auto timeOf = [](const std::string& l) { return std::stod(l.substr(l.find("\"t\":") + 4)); };
    EXPECT_NEAR(timeOf(enters[0]), 0.5 + 3.6 / 4, 0.2) << enters[0];
    EXPECT_NEAR(timeOf(exits[0]), 0.5 + 6.4 / 4, 0.2) << exits[0];
}

}  // namespace
