// Physics per-step costs: a fixed step with 1,000 static trigger volumes and a moving capsule, and
// 10,000 ray casts in a furnished room.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "bench/empty_stage.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/runtime.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A runtime on an empty scene, objects added in code.
struct Room : bench_support::EmptyStage {
    explicit Room(const char* tag) : EmptyStage(std::string("physics-") + tag) {}
    PhysicsWorld& world() { return PhysicsWorld::of(rt->engine()); }
    GameObject& box(Vec3 pos, Vec3 size, bool trigger) {
        GameObject& o = scene->createObject("Box");
        o.transform().setPosition(pos);
        auto& b = o.addComponent<BoxCollider>();
        b.setSize(size);
        b.setTrigger(trigger);
        return o;
    }
    // A 100 x 100 floor with 1,000 trigger zones of 2 x 2 x 2 in a grid 3 units apart.
    void zones() {
        box({0, -0.5f, 0}, {100, 1, 100}, false);
        for (int i = 0; i < 1000; ++i)
            box({-45.f + 3.f * (i % 32), 1, -45.f + 3.f * (i / 32)}, {2, 2, 2}, true);
    }
};

// One fixed step: the capsule's move at running speed (15 units/s) plus the world step, which follows
// the capsule and reports its trigger enters and leaves.
void BM_FixedStepTriggersAndCapsule(benchmark::State& st) {
    Room r("step");
    r.zones();
    GameObject& p = r.scene->createObject("Player");
    p.transform().setPosition({-45, 1.1f, -44});
    auto& cc = p.addComponent<CharacterController>();
    PhysicsWorld& w = r.world();
    const float dt = 1.f / 60.f;
    w.step(dt);
    for (auto _ : st) {
        cc.move(Vec3(15.f * dt, -0.02f, 0));
        w.step(dt);
        if (p.transform().position().x > 45) p.transform().setPosition({-45, 1.1f, -44});
    }
}
BENCHMARK(BM_FixedStepTriggersAndCapsule)->Unit(benchmark::kMicrosecond);

// The world step alone with the same 1,000 zones, the capsule moved by its transform.
void BM_WorldStepTriggers(benchmark::State& st) {
    Room r("world");
    r.zones();
    GameObject& p = r.scene->createObject("Player");
    p.addComponent<CharacterController>();
    PhysicsWorld& w = r.world();
    const float dt = 1.f / 60.f;
    float x = -45;
    for (auto _ : st) {
        x = x > 45 ? -45 : x + 0.25f;
        p.transform().setPosition({x, 1.1f, -44});
        w.step(dt);
    }
}
BENCHMARK(BM_WorldStepTriggers)->Unit(benchmark::kMicrosecond);

// The player's ground check: a sphere of the capsule's radius swept down half its height from the
// capsule's centre, with the capsule in the world (Arg 1) or without it (Arg 0), over a floor.
void BM_GroundCheck(benchmark::State& st) {
    Room r("ground");
    r.box({0, -0.5f, 0}, {100, 1, 100}, false);
    GameObject& p = r.scene->createObject("Player");
    p.transform().setPosition({0, 1.08f, 0});
    auto& cc = p.addComponent<CharacterController>();
    if (st.range(0) == 0) cc.setEnabled(false);
    PhysicsWorld& w = r.world();
    w.step(1.f / 60.f);
    int hits = 0;
    for (auto _ : st) {
        hits += w.sphereCast(p.transform().position(), cc.radius(), Vec3(0, -1, 0), cc.height() / 2.f,
                             kAllLayers, QueryTriggers::Ignore)
                    .has_value();
        benchmark::DoNotOptimize(hits);
    }
    st.counters["hit_ratio"] = double(hits) / double(st.iterations());
}
BENCHMARK(BM_GroundCheck)->Arg(0)->Arg(1)->ArgNames({"capsule"})->Unit(benchmark::kMicrosecond);

// One fixed step with N static trigger zones (2 x 2 x 2, 3 units apart, so the capsule meets as many
// whatever N) and one capsule walking along the first row: the step should not grow with N.
void BM_StepStaticTriggers(benchmark::State& st) {
    Room r("static");
    const int n = static_cast<int>(st.range(0));
    const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(double(n)))));
    // One floor and one walk for every N: the grid grows away from the walk along its first row.
    r.box({100, -0.5f, 100}, {320, 1, 320}, false);
    const float x0 = -48;
    for (int i = 0; i < n; ++i) r.box({x0 + 3.f * (i % side), 1, x0 + 3.f * (i / side)}, {2, 2, 2}, true);
    GameObject& p = r.scene->createObject("Player");
    p.transform().setPosition({x0, 1.1f, x0 + 1});
    auto& cc = p.addComponent<CharacterController>();
    PhysicsWorld& w = r.world();
    const float dt = 1.f / 60.f;
    w.step(dt);
    const float xEnd = x0 + 90;
    for (auto _ : st) {
        cc.move(Vec3(15.f * dt, -0.02f, 0));
        w.step(dt);
        if (p.transform().position().x > xEnd) p.transform().setPosition({x0, 1.1f, x0 + 1});
    }
}
BENCHMARK(BM_StepStaticTriggers)->Arg(0)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 10,000 rays of up to 50 units from random points in a room with walls, 100 crates and 100 zones.
void BM_Raycasts10k(benchmark::State& st) {
    Room r("rays");
    r.box({0, -0.5f, 0}, {100, 1, 100}, false);
    r.box({0, 5, 50}, {100, 10, 1}, false);
    r.box({0, 5, -50}, {100, 10, 1}, false);
    r.box({50, 5, 0}, {1, 10, 100}, false);
    r.box({-50, 5, 0}, {1, 10, 100}, false);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-45.f, 45.f), h(0.2f, 4.f), d(-1.f, 1.f);
    for (int i = 0; i < 100; ++i) r.box({u(rng), 0.5f, u(rng)}, {1, 1, 1}, false);
    for (int i = 0; i < 100; ++i) r.box({u(rng), 1, u(rng)}, {2, 2, 2}, true);
    std::vector<std::pair<Vec3, Vec3>> rays(10000);
    for (auto& ray : rays) ray = {Vec3(u(rng), h(rng), u(rng)), Vec3(d(rng), d(rng) * 0.3f, d(rng))};
    PhysicsWorld& w = r.world();
    w.step(1.f / 60.f);
    int hits = 0;
    for (auto _ : st) {
        for (auto& [o, dir] : rays) hits += w.raycast(o, dir, 50.f).has_value();
        benchmark::DoNotOptimize(hits);
    }
    st.counters["hit_ratio"] = double(hits) / double(rays.size() * st.iterations());
}
BENCHMARK(BM_Raycasts10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
