// Per-frame costs of animation and audio: many playing clips, animators judging transitions, sources.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/anim/module.h"
#include "engine/audio/module.h"
#include "engine/runtime/runtime.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A scenes folder with one scene of `n` objects of the given kind.
struct Scenes {
    fs::path dir;
    Scenes(const char* kind, int n) {
        // The process id and the kind are both in the name, so benches running at once, or two
        // kinds in one process, do not write into each other's folder.
        dir = fs::temp_directory_path() / ("wf-anim-bench-" + std::to_string(::getpid()) + "-" + kind);
        fs::create_directories(dir);
        // An unnamed stream closes at the end of its statement, so the file is complete at once.
        // The named stream for s.json closes when the constructor ends, still before a Runtime
        // reads it.
        std::ofstream(dir / "build.json") << R"({"scenes":["s"]})";
        std::ofstream(dir / "clips.json") << R"({"clips": {
            "Bob": {"wrap": "loop", "curves": [
                {"property": "position", "interp": "smooth", "keys": [[0, [0,0,0]], [0.5, [0,1,0]], [1, [0,0,0]]]},
                {"path": "Arm", "property": "rotation.z", "keys": [[0, 0], [1, 90]]}],
              "events": [{"time": 0.5, "function": "Nothing"}]}}})";
        // Nothing in this bench sets the parameters, so the frames measure the judging of
        // conditions and not a stream of state changes.
        std::ofstream(dir / "animators.json") << R"({"controllers": {"M": {
            "parameters": {"run": "bool", "dis": "bool", "speed": "float"},
            "states": [{"name": "idle", "clip": "Bob"}, {"name": "run", "clip": "Bob"}, {"name": "gone"}],
            "transitions": [{"from": "*", "to": "gone", "when": ["dis"]},
                            {"from": "idle", "to": "run", "when": ["run", "speed > 0.5"]},
                            {"from": "run", "to": "idle", "when": ["!run"]}]}}})";
        std::ofstream(dir / "sounds.json") << R"({"clips": {"hum": {"synth": {"length": 1}}},
            "mixers": {"G": {"groups": [{"name": "Master"}, {"name": "Music", "parent": "Master"}]}}})";
        std::ofstream s(dir / "s.json");
        s << R"({"objects":[)";
        for (int i = 0; i < n; ++i) {
            s << (i ? "," : "") << R"({"name":"O)" << i << R"(","components":[)";
            // The texts must match those passed by the BM_ functions; another kind would produce
            // objects without components and measure almost nothing. The "Arm" child written below
            // is the target of the clip's rotation curve.
            if (std::string(kind) == "clips")
                s << R"({"type":"Animation","clip":"Bob"},{"type":"SceneSwitch"})";
            if (std::string(kind) == "animators") s << R"({"type":"Animator","controller":"M"})";
            if (std::string(kind) == "sounds")
                s << R"({"type":"AudioSource","clip":"hum","loop":true,"output":"Music"})";
            s << R"(],"children":[{"name":"Arm"}]})";
        }
        s << "]}";
    }
    ~Scenes() {
        // The error_code form does not throw, which matters in a destructor.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// `sc` is declared before `rt`, so the runtime is destroyed first and its folder is removed after
// it. Loading happens outside the timed loop.
void frames(benchmark::State& st, const char* kind) {
    const int n = static_cast<int>(st.range(0));
    Scenes sc(kind, n);
    log::setConsole(false);
    RuntimeOptions o;
    o.scenesDir = sc.dir.string();
    o.prefsDir = sc.dir.string();
    Runtime rt(o);
    // This does not return; after an error the benchmark loop below simply runs no iterations.
    if (!rt.start("s")) st.SkipWithError("scene did not load");
    for (auto _ : st) rt.frame(1.f / 60.f);
    // Counts objects, not frames: 5000 iterations with 100 objects are 500,000 items, so the rates
    // for 100 and 1000 objects can be compared directly.
    st.SetItemsProcessed(st.iterations() * n);
    log::setConsole(true);
}

void BM_FrameWithPlayingClips(benchmark::State& st) {
    frames(st, "clips");
}
void BM_FrameWithAnimators(benchmark::State& st) {
    frames(st, "animators");
}
void BM_FrameWithLoopingSources(benchmark::State& st) {
    frames(st, "sounds");
}

BENCHMARK(BM_FrameWithPlayingClips)->Arg(100)->Arg(1000);
BENCHMARK(BM_FrameWithAnimators)->Arg(100)->Arg(1000);
BENCHMARK(BM_FrameWithLoopingSources)->Arg(100)->Arg(1000);

void BM_CurveEvaluate(benchmark::State& st) {
    Curve c;
    c.interp = Interp::Smooth;
    // 16 keys from 0 to 1.5 with the values 0, 1, 2 repeating. The loop moves in steps of 0.013
    // until past 1.6, so a sweep visits every segment and a little beyond the last key.
    for (int i = 0; i < 16; ++i) c.keys.push_back({float(i) * 0.1f, float(i % 3)});
    float t = 0, sum = 0;
    for (auto _ : st) {
        sum += c.evaluate(t);
        t = t > 1.6f ? 0 : t + 0.013f;
    }
    // Uses the sum, so the compiler cannot drop the evaluations as dead code.
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_CurveEvaluate);

}  // namespace

BENCHMARK_MAIN();
