// Every shipped level's input script played in process, as `wardfive run --headless` plays it: the CPU
// time of each frame (thread CPU clock), reported as the median and the worst gameplay frame, the frames
// that switch scenes apart (their worst), and the level's load (scene file, objects, nav mesh).
//   taskset -c 5 ./build/bench/bench/levels_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input_script.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// A level as the README lists it: the scene, its input script (scenes/NAME.input) and the seconds.
struct Level {
    const char* scene;
    const char* script;
    double seconds;
};

constexpr Level kLevels[] = {
    {"MainTitle_Hospital", "slice", 60},
    {"Main", "Main", 50},
    {"Main", "Main_ToFloor1", 3},
    {"Floor4_New", "Floor4_New", 12},
    {"Floor3", "Floor3", 33},
    {"Floor3", "Floor3_Girl", 250},
    {"Floor1_New", "Floor1_New", 14},
    {"Past", "Past", 36},
    {"Past_After", "Past_After", 8},
    {"Floor3_After", "Floor3_After", 212},
    {"Past3", "Past3", 12},
    {"Past3_After", "Past3_After", 14},
    {"Past3_After2", "Past3_After2", 12},
    {"Past3_After3", "Past3_After3", 489},
    {"Past3_After4", "Past3_After4", 13},
    {"Past3_After5", "Past3_After5", 12},
    {"Past3_After6", "Past3_After6", 37},
    {"Floor1", "Floor1", 10},
    {"Floor1", "Floor1_Story", 74},
    {"Floor2_After", "Floor2_After", 12},
    {"Floor2_After", "Floor2_After_Revolver", 13},
    {"Floor1_After", "Floor1_After", 10},
    {"Floor1_After", "Floor1_After_ToFloor2", 3},
    {"Past3_After6_5", "Past3_After6_5", 9},
    {"Past3_After7", "Past3_After7", 8},
    {"Past3_After8", "Past3_After8", 10},
    {"Past3_After9", "Past3_After9", 12},
    {"OutSide", "OutSide", 12},
    {"OutSide", "OutSide_Boy", 168},
    {"OutSide2", "OutSide2", 9},
    {"Floor3_After2", "Floor3_After2", 14},
    {"Floor2", "Floor2", 14},
    {"Past2", "Past2", 32},
    {"Past2_After", "Past2_After", 250},
    {"Past2_After2", "Past2_After2", 12},
    {"FinalStory1", "FinalStory1", 170},
};

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

const std::string& scenesDir() {
    static const std::string d = std::string(WF_SOURCE_DIR) + "/scenes";
    return d;
}

void BM_Level(benchmark::State& state, const Level& level) {
    log::setConsole(false);
    const fs::path tmp = fs::temp_directory_path() / ("wf-levels-bench-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    const std::string scriptPath = scenesDir() + "/" + level.script + ".input";
    constexpr float kDt = 1.f / 60.f;
    const long maxFrames = static_cast<long>(std::ceil(level.seconds / kDt - 1e-9));
    double median = 0, worst = 0, load = 0, switchWorst = 0;
    long frames = 0, switches = 0;
    for (auto _ : state) {
        RuntimeOptions o;
        o.scenesDir = scenesDir();
        o.prefsDir = tmp.string();
        o.dataDir = tmp.string();
        o.registerTypes = game::registerGameTypes;
        auto rt = std::make_unique<Runtime>(o);
        std::string err;
        auto loaded = InputScript::load(scriptPath, &err);
        if (!loaded) {
            state.SkipWithError(err.c_str());
            break;
        }
        InputScript& script = *loaded;
        Engine& e = rt->engine();

        const double t0 = cpuSeconds();
        const bool started = rt->start(level.scene);
        load = cpuSeconds() - t0;
        if (!started) {
            state.SkipWithError("the scene did not load");
            break;
        }
        std::vector<double> gameplay;
        gameplay.reserve(static_cast<std::size_t>(maxFrames));
        switches = 0;
        switchWorst = 0;
        const Scene* scene = e.activeScene();
        double total = 0;
        long f = 0;
        for (; f < maxFrames && !e.quitRequested(); ++f) {
            const double a = cpuSeconds();
            script.apply(e, static_cast<double>(f) * kDt);
            if (e.quitRequested()) break;
            rt->frame(kDt);
            const double dt = cpuSeconds() - a;
            total += dt;
            if (e.activeScene() != scene) {
                // The frame that switched scenes builds the next one: a load, not a gameplay frame.
                scene = e.activeScene();
                ++switches;
                switchWorst = std::max(switchWorst, dt);
            } else {
                gameplay.push_back(dt);
            }
        }
        frames = f;
        if (gameplay.empty()) {
            median = worst = 0;
        } else {
            std::sort(gameplay.begin(), gameplay.end());
            median = gameplay[gameplay.size() / 2];
            worst = gameplay.back();
        }
        state.SetIterationTime(total);
        rt.reset();
    }
    std::error_code ec;
    fs::remove_all(tmp, ec);
    state.counters["frame_median_ms"] = median * 1e3;
    state.counters["frame_worst_ms"] = worst * 1e3;
    state.counters["load_ms"] = load * 1e3;
    state.counters["switches"] = static_cast<double>(switches);
    state.counters["switch_worst_ms"] = switchWorst * 1e3;
    state.counters["frames"] = static_cast<double>(frames);
}

}  // namespace

int main(int argc, char** argv) {
    for (const Level& l : kLevels) {
        const std::string name = std::string("BM_Level/") + l.scene + "/" + l.script;
        benchmark::RegisterBenchmark(name.c_str(), BM_Level, l)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
