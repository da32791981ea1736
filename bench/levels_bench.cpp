// Every shipped level's input script played in process, as `wardfive run --headless` plays it: the CPU
// time of each frame (thread CPU clock), reported as the median and the worst gameplay frame, the frames
// that switch scenes apart (their worst), and the level's load (scene file, objects, nav mesh). The runs
// share one nav-mesh cache folder, as the game's runs do: a level's first run builds its meshes, the
// repetitions after it take them from the cache (nav_cached says which). The wall time a frame spent
// waiting for a clip the synthesis worker was still making is reported apart (synth_wait_ms), since the
// thread clock does not see a wait.
// The runs go as fast as the machine allows, far ahead of real time, so a clip the worker is still making
// is asked for sooner than in play; WF_LEVELS_REALTIME=1 paces the frames at 60 a second of wall time (the
// thread clock still times each frame alone), as the game runs.
// frame_worst_at is the index of the worst gameplay frame (0: the first frame after the load).
// WF_LEVELS_SLOW_MS=0.5 lists every gameplay frame of at least that many ms (level, frame, game time) on
// stderr; WF_LEVELS_FRAMES=N stops each run after N frames (for `perf record` of the first frames).
// BM_Load/SCENE/built and /cached: the load of each scene alone, building its nav mesh or taking it from a
// warm cache.
//   taskset -c 5 ./build/bench/bench/levels_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/module.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/input/input_script.h"
#include "engine/nav/nav_mesh.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

/// A level as the README lists it: the scene, its input script (scenes/NAME.input) and the seconds (its
/// header's, the walked time to the exit; the script quits on its own).
struct Level {
    const char* scene;
    const char* script;
    double seconds;
};

constexpr Level kLevels[] = {
    {"MainTitle_Hospital", "slice", 60},
    {"MainTitle_Hospital", "MainTitle_Hospital", 4},
    {"Main", "Main", 59},
    {"Main", "Main_ToFloor1", 10},
    {"Floor4_New", "Floor4_New", 28},
    {"Floor4_New", "Floor4_New_ToPast3", 20},
    {"Floor3", "Floor3", 43},
    {"Floor3", "Floor3_Girl", 253},
    {"Floor3", "Floor3_Caught", 16},
    {"Floor1_New", "Floor1_New", 37},
    {"Past", "Past", 51},
    {"Past_After", "Past_After", 18},
    {"Past_After", "Past_After_Caught", 18},
    {"Floor3_After", "Floor3_After", 212},
    {"Past3", "Past3", 23},
    {"Past3_After", "Past3_After", 27},
    {"Past3_After2", "Past3_After2", 26},
    {"Past3_After3", "Past3_After3", 497},
    {"Past3_After4", "Past3_After4", 26},
    {"Past3_After4", "Past3_After4_Caught", 18},
    {"Past3_After5", "Past3_After5", 21},
    {"Past3_After6", "Past3_After6", 50},
    {"Past3_After6", "Past3_After6_Boat", 52},
    {"Floor1", "Floor1", 26},
    {"Floor1", "Floor1_Story", 77},
    {"Floor2_After", "Floor2_After", 27},
    {"Floor2_After", "Floor2_After_Revolver", 31},
    {"Floor1_After", "Floor1_After", 22},
    {"Floor1_After", "Floor1_After_ToFloor2", 7},
    {"Past3_After6_5", "Past3_After6_5", 18},
    {"Past3_After7", "Past3_After7", 18},
    {"Past3_After8", "Past3_After8", 19},
    {"Past3_After9", "Past3_After9", 22},
    {"OutSide", "OutSide", 19},
    {"OutSide", "OutSide_Boy", 181},
    {"OutSide2", "OutSide2", 17},
    {"Floor3_After2", "Floor3_After2", 29},
    {"Floor2", "Floor2", 40},
    {"Past2", "Past2", 60},
    {"Past2_After", "Past2_After", 258},
    {"Past2_After2", "Past2_After2", 26},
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

// The nav-mesh cache of this process's runs (removed at exit).
const std::string& cacheDir() {
    static const std::string d =
        (fs::temp_directory_path() / ("wf-levels-bench-cache-" + std::to_string(::getpid()))).string();
    return d;
}

void BM_Level(benchmark::State& state, const Level& level) {
    log::setConsole(false);
    const fs::path tmp = fs::temp_directory_path() / ("wf-levels-bench-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    const std::string scriptPath = scenesDir() + "/" + level.script + ".input";
    constexpr float kDt = 1.f / 60.f;
    long maxFrames = static_cast<long>(std::ceil(level.seconds / kDt - 1e-9));
    if (const char* mf = std::getenv("WF_LEVELS_FRAMES"); mf && *mf)
        maxFrames = std::min(maxFrames, std::atol(mf));
    const char* paced = std::getenv("WF_LEVELS_REALTIME");
    const bool realtime = paced && *paced && *paced != '0';
    const char* slowEnv = std::getenv("WF_LEVELS_SLOW_MS");
    const double slowMs = slowEnv && *slowEnv ? std::atof(slowEnv) : 0;
    double median = 0, worst = 0, load = 0, switchWorst = 0, synthWait = 0;
    bool navCached = false;
    long frames = 0, switches = 0, worstAt = -1;
    for (auto _ : state) {
        RuntimeOptions o;
        o.scenesDir = scenesDir();
        o.prefsDir = tmp.string();
        o.dataDir = tmp.string();
        o.cacheDir = cacheDir();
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
        navCached = e.service<NavMesh>()->lastFromCache();
        std::vector<double> gameplay;
        gameplay.reserve(static_cast<std::size_t>(maxFrames));
        double runWorst = -1;
        worstAt = -1;
        switches = 0;
        switchWorst = 0;
        const Scene* scene = e.activeScene();
        double total = 0;
        long f = 0;
        const auto wallStart = std::chrono::steady_clock::now();
        for (; f < maxFrames && !e.quitRequested(); ++f) {
            if (realtime)
                std::this_thread::sleep_until(wallStart + std::chrono::microseconds(f * 1000000 / 60));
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
                if (dt > runWorst) {
                    runWorst = dt;
                    worstAt = f;
                }
                if (slowMs > 0 && dt * 1e3 >= slowMs)
                    std::fprintf(stderr, "%s/%s: frame %ld (%.3f s) %.3f ms\n", level.scene, level.script, f,
                                 static_cast<double>(f) * kDt, dt * 1e3);
            }
        }
        frames = f;
        synthWait = e.service<AudioSystem>()->aheadWaitSeconds();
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
    state.counters["frame_worst_at"] = static_cast<double>(worstAt);
    state.counters["load_ms"] = load * 1e3;
    state.counters["switches"] = static_cast<double>(switches);
    state.counters["switch_worst_ms"] = switchWorst * 1e3;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["nav_cached"] = navCached ? 1 : 0;
    state.counters["synth_wait_ms"] = synthWait * 1e3;
}

// One scene's load (thread CPU), its nav mesh built (`cached` false: no cache folder) or taken from a cache
// warmed by a load before the timed ones.
void BM_Load(benchmark::State& state, const std::string& scene, bool cached) {
    log::setConsole(false);
    const fs::path tmp = fs::temp_directory_path() / ("wf-load-bench-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    auto runtime = [&] {
        RuntimeOptions o;
        o.scenesDir = scenesDir();
        o.prefsDir = tmp.string();
        o.dataDir = tmp.string();
        if (cached) o.cacheDir = cacheDir();
        o.registerTypes = game::registerGameTypes;
        return std::make_unique<Runtime>(o);
    };
    if (cached) runtime()->start(scene);
    bool fromCache = false;
    for (auto _ : state) {
        auto rt = runtime();
        const double t0 = cpuSeconds();
        const bool started = rt->start(scene);
        state.SetIterationTime(cpuSeconds() - t0);
        if (!started) {
            state.SkipWithError("the scene did not load");
            break;
        }
        fromCache = rt->engine().service<NavMesh>()->lastFromCache();
        state.PauseTiming();
        rt.reset();
        state.ResumeTiming();
    }
    std::error_code ec;
    fs::remove_all(tmp, ec);
    state.counters["nav_cached"] = fromCache ? 1 : 0;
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
    std::vector<std::string> scenes;
    for (const Level& l : kLevels)
        if (std::find(scenes.begin(), scenes.end(), l.scene) == scenes.end()) scenes.emplace_back(l.scene);
    for (const std::string& s : scenes)
        for (bool cached : {false, true})
            benchmark::RegisterBenchmark(("BM_Load/" + s + (cached ? "/cached" : "/built")).c_str(), BM_Load,
                                         s, cached)
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(cacheDir(), ec);
    return 0;
}
