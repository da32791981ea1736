/*
 * Plays whole sessions without a window and checks what they leave behind: the exit code, the
 * trace and the log file. Most tests go through runOnce, which writes an input script to a
 * temporary folder, runs a scene with the test probes registered and returns the trace as one
 * string. That string is then compared whole or parsed line by line as JSON. Tests that need their
 * own log file or no script build the Runtime themselves. Console logging is a process-wide
 * switch, so it is turned off for a run and on again after it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/input/input_script.h"
#include "engine/runtime/runtime.h"
#include "probes.h"
#include "support/world.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
std::string samples() {
    return testing_support::sourceDir() + "/scenes/samples";
}

// Returns the full trace and puts the exit code in `code`, which must not be null. Each call has
// its own temporary folder for script, trace and preferences, so one run cannot affect the next
// through files.
std::string runOnce(const std::string& input, int* code, double seconds = 3, const std::string& detail = "",
                    const std::string& dir = samples(), const std::string& scene = "sample_a") {
    testing_support::TempDir tmp;
    const std::string trace = (fs::path(tmp.path()) / "trace.jsonl").string();
    const std::string script = (fs::path(tmp.path()) / "in.txt").string();
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the run opens it.
    std::ofstream(script) << input;
    {
        log::setConsole(false);
        RuntimeOptions o;
        o.scenesDir = dir;
        o.prefsDir = tmp.path();
        o.tracePath = trace;
        o.traceDetail = detail;
        o.registerTypes = probes::registerProbes;
        Runtime rt(o);
        *code = runHeadless(rt, {.scene = scene, .inputPath = script, .seconds = seconds});
        log::setConsole(true);
    }
    // The Runtime's scope has closed by now, so the trace is read after its writer is gone. If no
    // trace was written, the result is an empty string.
    std::ifstream f(trace);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
}  // namespace

TEST(Headless, TheSameScriptGivesTheSameTraceByteForByte) {
    // The script quits at 2 s, before runOnce's default limit of 3 s, so the app.quit event comes
    // from the script.
    const std::string script = "0 hold E\n0.5 release E\n0.5 teleport player 1 2 3\n1 press Jump\n2 quit\n";
    int c1 = -1, c2 = -1;
    const std::string a = runOnce(script, &c1), b = runOnce(script, &c2);
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(c2, 0);
    // Two runs that wrote nothing would also compare equal, so an empty trace must fail by itself.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a.find("\"ev\":\"scene.loaded\",\"name\":\"sample_a\""), std::string::npos);
    // 2 s at 60 frames a second is frame 120.
    EXPECT_NE(a.find("\"frame\":120,\"t\":2,\"ev\":\"app.quit\""), std::string::npos) << a;
}

TEST(Headless, BadInputOrSceneExitsWithTwo) {
    int code = -1;
    // The first line is valid and the second has an unknown verb: one bad line is enough to refuse
    // the script.
    runOnce("0 press E\n1 fly away\n", &code);
    EXPECT_EQ(code, 2);
    testing_support::TempDir tmp;
    log::setConsole(false);
    RuntimeOptions o;
    o.scenesDir = samples();
    o.prefsDir = tmp.path();
    Runtime rt(o);
    // Here no script is given, so the code 2 can only come from the scene name.
    EXPECT_EQ(runHeadless(rt, {.scene = "no_such_scene", .frames = 1}), 2);
    log::setConsole(true);
    // "nan" can be read as a floating-point number, so these lines have to be refused by a check
    // of their own.
    for (const char* line : {"nan press E\n", "0 axis Vertical nan\n", "0 teleport player nan 0 0\n"}) {
        runOnce(line, &code);
        EXPECT_EQ(code, 2) << line;
    }
}

// Whatever bytes a script holds, every trace line is JSON whose strings are valid UTF-8.
TEST(Headless, TraceLinesAreValidJsonWithValidUtf8WhateverTheInput) {
    // The order matters: the checks below pick out the strings at index 0 and 2 by counting
    // clicks.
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
        // With exceptions off, a bad line gives a discarded value, and the test fails showing that
        // line. nlohmann's parser also refuses strings that are not valid UTF-8, so this one call
        // checks both promises.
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
    // One click for each string above, so no input was dropped and both indexed checks were
    // reached.
    EXPECT_EQ(clicks, 8);
}

// --trace-detail adds its events and nothing else: the default trace is the detailed one without them.
TEST(Headless, TraceDetailAddsLifecycleStepsAndProbesAndLeavesTheRestAsItWas) {
    const std::string fixtures = testing_support::sourceDir() + "/tests/engine/core/fixtures";
    const std::string script =
        "0.5 teleport key 1 2 3\n0.5 probe key speed label\n1 probe door nothing\n2 quit\n";
    int c1 = -1, c2 = -1;
    // The two runs differ only in the detail setting, so a difference between the traces comes
    // from it.
    const std::string plain = runOnce(script, &c1, 3, "", fixtures, "refs"),
                      detailed = runOnce(script, &c2, 3, "all", fixtures, "refs");
    EXPECT_EQ(c1, 0);
    EXPECT_EQ(c2, 0);
    std::istringstream in(detailed);
    std::string without;
    std::map<std::string, int> count;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line);
        const std::string ev = j["ev"];
        if (ev == "probe") {  // a verb: in both traces
            ++count[ev];
            if (j["id"] == "key") {
                // The teleport stands before the probe at the same time of 0.5 s, so the probe
                // must already see the new position.
                EXPECT_NEAR(j["x"].get<double>(), 1, 1e-6);
                EXPECT_NEAR(j["z"].get<double>(), 3, 1e-6);
                // Probed fields are written as text: a number as 2.5, a string with its quotes
                // kept.
                EXPECT_EQ(j["Probe.speed"], "2.5");
                EXPECT_EQ(j["Probe.label"], "\"key\"");
            } else {
                EXPECT_EQ(j["nothing"], "(no such field)");
            }
        }
        if (ev == "lifecycle" || ev == "physics.step" || ev == "routine.resume" || ev == "ui.text") {
            // Lifecycle events are counted per hook, as in "lifecycle.awake"; the other kinds are
            // counted under their own name.
            ++count[ev == "lifecycle" ? "lifecycle." + j["hook"].get<std::string>() : ev];
            continue;
        }
        // getline removed the newline, and it is put back so that the rebuilt text can match the
        // plain trace byte for byte.
        without += line + "\n";
    }
    EXPECT_EQ(without, plain);
    EXPECT_EQ(count["physics.step"], 120) << "one a fixed step, 60 a second for 2 s";
    EXPECT_EQ(count["probe"], 2);
    EXPECT_GE(count["lifecycle.awake"], 1) << detailed.substr(0, 2000);
    EXPECT_GE(count["lifecycle.start"], 1);
    int bad = -1;
    runOnce("0 quit\n", &bad, 1, "lifecycle,sparkles");
    EXPECT_EQ(bad, 0) << "an unknown name is logged, the run goes on";
}

// `probe static NAME` writes a registered static's value as text; an unknown name is an error line and
// the run goes on; a wrong argument count is a bad line before the run.
TEST(Headless, ProbeStaticWritesTheValueOrAClearErrorLine) {
    struct Case {
        std::string name, value;  // value "" = an error line naming it
    };
    // The first two names have a value to show; the third takes the error path.
    const Case cases[] = {{"lamps.lit", "3"}, {"lamps.name", "\"hall\""}, {"lamps.broken", ""}};
    for (const Case& c : cases) {
        int code = -1;
        const std::string trace = runOnce("0.1 probe static " + c.name + "\n0.5 quit\n", &code, 1);
        EXPECT_EQ(code, 0) << c.name;
        bool probed = false, erred = false;
        std::istringstream in(trace);
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line);
            if (j["ev"] == "probe") {
                probed = true;
                EXPECT_EQ(j["static"], c.name);
                EXPECT_EQ(j["value"], c.value);
            }
            if (j["ev"] == "error" &&
                j["msg"].get<std::string>().find("'" + c.name + "'") != std::string::npos)
                erred = true;
        }
        // Exactly one of the two must happen: a value gives a probe event and no error naming it,
        // and an empty value the reverse.
        EXPECT_EQ(probed, !c.value.empty()) << c.name;
        EXPECT_EQ(erred, c.value.empty()) << c.name;
    }
    std::string why;
    EXPECT_FALSE(InputScript::parse("0 probe static\n", &why));
    EXPECT_FALSE(InputScript::parse("0 probe static a b\n", &why));
    // parse has written its message here; it names the line even when the script has only one.
    EXPECT_NE(why.find("line 1"), std::string::npos) << why;
}

// A run's log lines land in the log file (in the preferences folder unless a path is given), which each
// run empties first and which holds no trace.
TEST(Headless, LogLinesGoToTheLogFileEmptiedAtEachStart) {
    for (const bool ownPath : {false, true}) {
        SCOPED_TRACE(ownPath ? "--log FILE" : "the preferences folder");
        testing_support::TempDir tmp;
        const std::string prefs = (fs::path(tmp.path()) / "prefs").string();
        const std::string file = ownPath ? (fs::path(tmp.path()) / "run.log").string()
                                         : (fs::path(prefs) / "wardfive.log").string();
        // The folder must exist before the old line can be written into it.
        fs::create_directories(prefs);
        // Left over on purpose: a log that appended would keep this line and fail the comparison
        // below.
        std::ofstream(file) << "a line of the run before\n";
        std::vector<std::pair<LogLevel, std::string>> lines;
        log::setConsole(false);
        // The capture collects the same messages in order, and the expected file text is rebuilt
        // from them. It points at `lines`, so it is taken off again before that goes out of scope.
        log::setCapture(&lines);
        {
            RuntimeOptions o;
            o.scenesDir = samples();
            o.prefsDir = prefs;
            if (ownPath) o.logPath = file;
            o.tracePath = (fs::path(tmp.path()) / "trace.jsonl").string();
            Runtime rt(o);
            // The unknown scene makes sure that the run logs at least one line.
            EXPECT_EQ(runHeadless(rt, {.scene = "no_such_scene", .frames = 1}), 2);
        }
        log::setCapture(nullptr);
        log::info("after the run");  // the file is closed with its runtime
        log::setConsole(true);
        std::ifstream f(file);
        std::stringstream ss;
        ss << f.rdbuf();
        const std::string text = ss.str();
        ASSERT_FALSE(lines.empty());
        std::string expected;
        for (const auto& [level, msg] : lines)
            expected += (level == LogLevel::Info      ? "[info] "
                         : level == LogLevel::Warning ? "[warning] "
                                                      : "[error] ") +
                        msg + "\n";
        EXPECT_EQ(text, expected);
        EXPECT_NE(text.find("no_such_scene"), std::string::npos) << text;
        // With a path given, the default file must not appear; without one, it must exist.
        EXPECT_EQ(ownPath, !fs::exists(fs::path(prefs) / "wardfive.log"));
    }
}
