// Per-frame costs of the engine core: behaviours, routines, scene loading, empty frames.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/routine_scheduler.h"
#include "engine/runtime/runtime.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
// Does as little as a behaviour can, so the frame time is the engine's own cost. `n` is described
// as a field because big.json sets it, and the routine benchmark uses it to count resumed
// routines.
struct Counter : Behaviour {
    int n = 0;
    void update() override { ++n; }
    static void describe(Describe& d) { d.field("n", &Counter::n); }
};

struct TempScenes {
    // The name holds only the process id, so no two of these may exist at once in a process; each
    // benchmark creates one and removes it at its end.
    fs::path dir = fs::temp_directory_path() / ("wf-bench-" + std::to_string(::getpid()));
    TempScenes() {
        fs::create_directories(dir);
        std::ofstream(dir / "build.json") << R"({"scenes":["empty","big"]})";
        std::ofstream(dir / "empty.json") << R"({"objects":[]})";
        std::ofstream big(dir / "big.json");
        big << R"({"objects":[)";
        // Every tenth object gets a child: i = 0, 10, ... 1990 makes 200 children beside the 2,000
        // objects. The ids o0, o1 and c0, c10 differ by prefix and so stay unique.
        for (int i = 0; i < 2000; ++i) {
            big << (i ? "," : "") << R"({"id":"o)" << i << R"(","name":"Object )" << i << R"(","position":[)"
                << i << R"(,1,2],"components":[{"type":"Counter","n":)" << i << "}]";
            if (i % 10 == 0) big << R"(,"children":[{"id":"c)" << i << R"(","name":"Child"}])";
            big << "}";
        }
        big << "]}";
    }
    ~TempScenes() { fs::remove_all(dir); }
};

RuntimeOptions options(const TempScenes& t) {
    RuntimeOptions o;
    o.scenesDir = t.dir.string();
    o.prefsDir = (t.dir / "prefs").string();
    // The name must be the one big.json uses as its component type.
    o.registerTypes = [](Registry& r) { r.add<Counter>("Counter"); };
    return o;
}
}  // namespace

// One frame with 10,000 active behaviours whose update is trivial. Reported per behaviour.
static void BM_FrameWith10kBehaviours(benchmark::State& state) {
    TempScenes t;
    log::setConsole(false);
    Runtime rt(options(t));
    rt.start("empty");
    Scene& s = *rt.engine().activeScene();
    for (int i = 0; i < 10000; ++i) s.createObject("B").addComponent<Counter>();
    // One frame outside the timing takes the work that comes only once for new objects.
    rt.frame(1 / 60.f);
    for (auto _ : state) rt.frame(1 / 60.f);
    // A rate with kInvert is time divided by count: 1000 iterations in 0.05 s are 10,000,000
    // updates, or 5 ns each.
    state.counters["ns_per_behaviour"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWith10kBehaviours)->Unit(benchmark::kMicrosecond);

// 10,000 routines waiting at once with due times spread so about 1,350 fall due in the measured frame.
static void BM_RoutinesDueFrame(benchmark::State& state) {
    // With argument 0 every routine waits 1000 seconds, which leaves the cost of a call that finds
    // nothing due.
    const bool noneDue = state.range(0) == 0;
    TempScenes t;
    log::setConsole(false);
    Runtime rt(options(t));
    rt.start("empty");
    Scene& s = *rt.engine().activeScene();
    auto& owner = s.createObject("R").addComponent<Counter>();
    // The lambda captures nothing and takes all it needs as parameters. Those are kept in the
    // coroutine's frame, whereas captures would be gone with the lambda object while routines
    // still wait.
    auto loop = [](Counter& c, double wait) -> Routine {
        for (;;) {
            co_await seconds(wait);
            ++c.n;
        }
    };
    for (int i = 0; i < 10000; ++i) {
        // Waits spread evenly over 1 to 13.8 frames (7.4 on average): about 10000/7.4 = 1350 fall due
        // in each frame.
        const double wait = noneDue ? 1000.0 : (1.0 / 60.0) * (1.0 + 12.8 * (i % 1000) / 1000.0);
        owner.startRoutine(loop(owner, wait));
    }
    // 30 frames exceed the longest wait of 13.8, so each short-waiting routine has resumed at
    // least once and the due times have spread out before timing starts.
    for (int i = 0; i < 30; ++i) rt.frame(1 / 60.f);
    RoutineScheduler& sched = rt.engine().routines();
    double now = rt.engine().time().time;
    int resumed = 0;
    for (auto _ : state) {
        // The loop calls the scheduler directly and runs no frame, so Counter::update does not add
        // to `n` and the difference is the number of routines resumed.
        const int before = owner.n;
        now += 1.0 / 60.0;
        sched.resumeDue(now);
        resumed += owner.n - before;
    }
    state.counters["resumed_per_frame"] =
        static_cast<double>(resumed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RoutinesDueFrame)->Arg(1)->Arg(0)->ArgNames({"due"})->Unit(benchmark::kMicrosecond);

// Loading a 2,000-object scene file (with 200 children and a behaviour on each object).
static void BM_Load2000ObjectScene(benchmark::State& state) {
    TempScenes t;
    log::setConsole(false);
    Runtime rt(options(t));
    // Starting on the empty scene keeps the runtime's own start out of the timed loads.
    rt.start("empty");
    for (auto _ : state) {
        rt.engine().scenes().loadNow("big");
        benchmark::DoNotOptimize(rt.engine().activeScene());
    }
}
BENCHMARK(BM_Load2000ObjectScene)->Unit(benchmark::kMillisecond);

// Frames of an empty scene: the headless runner's floor cost.
static void BM_EmptyFrame(benchmark::State& state) {
    TempScenes t;
    log::setConsole(false);
    Runtime rt(options(t));
    rt.start("empty");
    for (auto _ : state) rt.frame(1 / 60.f);
    // A plain rate, iterations divided by time: 60,000 frames in 0.5 s show as 120,000 per second.
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptyFrame);

BENCHMARK_MAIN();
