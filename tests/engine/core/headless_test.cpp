#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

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
    for (const char* line : {"nan press E\n", "0 axis Vertical nan\n", "0 teleport player nan 0 0\n"}) {
        runOnce(line, &code);
        EXPECT_EQ(code, 2) << line;
    }
}

// Whatever bytes a script holds, every trace line is JSON whose strings are valid UTF-8.
TEST(Headless, TraceLinesAreValidJsonWithValidUtf8WhateverTheInput) {
    const std::string bytes[] = {"\xff\xfe",         "caf\xc3",  "\xc3\xa9t\xc3\xa9", "\xed\xa0\x80x",
                                 "\xf4\x90\x80\x80", "\xc0\xaf", "\x7f\x01\x1b",      "\xe2\x82"};
    std::string script;
    for (const std::string& b : bytes) script += "0 click " + b + "\n0 press " + b + "\n";
    script += "1 quit\n";
    int code = -1;
    const std::string trace = runOnce(script, &code);
    EXPECT_EQ(code, 0);
    std::istringstream in(trace);
    int clicks = 0;
    for (std::string line; std::getline(in, line);) {
        SCOPED_TRACE(line);
        const auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded());
        if (j.value("ev", "") == "input" && j.value("verb", "") == "click") {
            const std::string arg = j.value("arg", "");
            if (clicks == 0) {
                EXPECT_EQ(arg, "\xef\xbf\xbd\xef\xbf\xbd") << "each bad byte is one U+FFFD";
            }
            if (clicks == 2) {
                EXPECT_EQ(arg, "\xc3\xa9t\xc3\xa9") << "valid UTF-8 passes unchanged";
            }
            ++clicks;
        }
    }
    EXPECT_EQ(clicks, 8);
}
