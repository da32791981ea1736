// The scene shapes of the side-by-side comparison with another engine, as Ward Five benchmarks, so the
// same figures can be measured again on any machine: whole frames (rt.frame of 1/60 s, every module
// installed) of
//   - 10,000 scripted objects, each moving its own transform in update,
//   - 1,000 static trigger zones and one rigid body gliding through them (enter and leave messages),
//   - 1,000 timed routines looping on a 0.1 s wait,
//   - 1,000 pending timers (routines on a wait far beyond the run, none due),
//   - an empty scene.
//   taskset -c 5 ./build/bench/bench/peer/peer_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "bench/empty_stage.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/runtime.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Moves its object along a circle a little every frame.
struct Mover : Behaviour {
    float phase = 0;
    void update() override {
        phase += time().deltaTime;
        transform().setLocalPosition(Vec3(std::cos(phase), 0.f, std::sin(phase)) + Vec3(phase * 1e-3f));
    }
};

// Counts the trigger messages its zone hears.
struct ZoneCounter : Behaviour {
    int enters = 0, exits = 0;
    void onTriggerEnter(Collider&) override { ++enters; }
    void onTriggerExit(Collider&) override { ++exits; }
};

// Loops on a wait of `wait` seconds, counting its wake-ups.
struct Looper : Behaviour {
    double wait = 0.1;
    int ticks = 0;
    void start() override { startRoutine(loop()); }
    Routine loop() {
        for (;;) {
            co_await seconds(wait);
            ++ticks;
        }
    }
};

struct Stage : bench_support::EmptyStage {
    explicit Stage(const char* tag)
        : EmptyStage(std::string("peer-") + tag, [](Registry& r) {
              r.add<Mover>("Mover");
              r.add<ZoneCounter>("ZoneCounter");
              r.add<Looper>("Looper");
          }) {}
    void frame() { rt->frame(1.f / 60.f); }
};

void BM_Peer_10kScriptedObjects(benchmark::State& st) {
    Stage s("objects");
    for (int i = 0; i < 10000; ++i) s.scene->createObject("Obj").addComponent<Mover>().phase = float(i);
    s.frame();
    for (auto _ : st) s.frame();
}
BENCHMARK(BM_Peer_10kScriptedObjects)->Unit(benchmark::kMicrosecond);

void BM_Peer_1kTriggersOneMovingBody(benchmark::State& st) {
    Stage s("triggers");
    // 1,000 zones of 2 x 2 x 2 in a 32-wide grid 3 units apart, each with a script that hears its messages.
    std::vector<ZoneCounter*> zones;
    for (int i = 0; i < 1000; ++i) {
        GameObject& z = s.scene->createObject("Zone");
        z.transform().setPosition({-45.f + 3.f * float(i % 32), 1, -45.f + 3.f * float(i / 32)});
        auto& b = z.addComponent<BoxCollider>();
        b.setSize({2, 2, 2});
        b.setTrigger(true);
        zones.push_back(&z.addComponent<ZoneCounter>());
    }
    // One rigid body gliding along the first row at 15 units/s, without gravity, back to its start at the
    // end.
    GameObject& ball = s.scene->createObject("Ball");
    ball.transform().setPosition({-47, 1, -45});
    ball.addComponent<SphereCollider>().setRadius(0.5f);
    auto& rb = ball.addComponent<Rigidbody>();
    rb.setUseGravity(false);
    s.frame();
    rb.setVelocity({15, 0, 0});
    long frames = 0;
    for (auto _ : st) {
        s.frame();
        ++frames;
        if (ball.transform().position().x > 50) {
            st.PauseTiming();
            ball.transform().setPosition({-47, 1, -45});
            rb.setVelocity({15, 0, 0});
            st.ResumeTiming();
        }
    }
    int enters = 0;
    for (ZoneCounter* z : zones) enters += z->enters;
    st.counters["enters_per_frame"] = double(enters) / double(std::max(frames, 1L));
}
BENCHMARK(BM_Peer_1kTriggersOneMovingBody)->Unit(benchmark::kMicrosecond);

void loopers(benchmark::State& st, double wait, const char* tag) {
    Stage s(tag);
    std::vector<Looper*> all;
    for (int i = 0; i < 1000; ++i) {
        auto& l = s.scene->createObject("Timer").addComponent<Looper>();
        l.wait = wait;
        all.push_back(&l);
    }
    s.frame();
    long frames = 0;
    for (auto _ : st) {
        s.frame();
        ++frames;
    }
    long ticks = 0;
    for (Looper* l : all) ticks += l->ticks;
    st.counters["wakeups_per_frame"] = double(ticks) / double(std::max(frames, 1L));
}

void BM_Peer_1kLoopingRoutines(benchmark::State& st) {
    loopers(st, 0.1, "loops");
}
BENCHMARK(BM_Peer_1kLoopingRoutines)->Unit(benchmark::kMicrosecond);

void BM_Peer_1kPendingTimers(benchmark::State& st) {
    loopers(st, 1e7, "timers");  // far beyond any run: none falls due
}
BENCHMARK(BM_Peer_1kPendingTimers)->Unit(benchmark::kMicrosecond);

void BM_Peer_EmptyFrame(benchmark::State& st) {
    Stage s("empty");
    s.frame();
    for (auto _ : st) s.frame();
}
BENCHMARK(BM_Peer_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
