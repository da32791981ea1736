#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/runtime/runtime.h"
#include "probes.h"
#include "support/world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
std::string samples() {
    return testing_support::sourceDir() + "/scenes/samples";
}

std::string runOnce(const std::string& input, int* code, double seconds = 3) {
    testing_support::TempDir tmp;
    const std::string trace = (fs::path(tmp.path()) / "trace.jsonl").string();
    const std::string script = (fs::path(tmp.path()) / "in.txt").string();
    std::ofstream(script) << input;
    {
        log::setConsole(false);
        RuntimeOptions o;
        o.scenesDir = samples();
        o.prefsDir = tmp.path();
        o.tracePath = trace;
        o.registerTypes = probes::registerProbes;
        Runtime rt(o);
        *code = runHeadless(rt, {.scene = "sample_a", .inputPath = script, .seconds = seconds});
        log::setConsole(true);
    }
    std::ifstream f(trace);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
}  // namespace

TEST(Headless, TheSameScriptGivesTheSameTraceByteForByte) {
    const std::string script = "0 hold E\n0.5 release E\n0.5 teleport player 1 2 3\n1 press Jump\n2 quit\n";
    int c1 = -1, c2 = -1;
    const std::string a = runOnce(script, &c1), b = runOnce(script, &c2);
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(c2, 0);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("\"ev\":\"scene.loaded\",\"name\":\"sample_a\""), std::string::npos);
    EXPECT_NE(a.find("\"frame\":120,\"t\":2,\"ev\":\"app.quit\""), std::string::npos) << a;
}

TEST(Headless, BadInputOrSceneExitsWithTwo) {
    int code = -1;
    runOnce("0 press E\n1 fly away\n", &code);
    EXPECT_EQ(code, 2);
    testing_support::TempDir tmp;
    log::setConsole(false);
    RuntimeOptions o;
    o.scenesDir = samples();
    o.prefsDir = tmp.path();
    Runtime rt(o);
    EXPECT_EQ(runHeadless(rt, {.scene = "no_such_scene", .frames = 1}), 2);
    log::setConsole(true);
}
