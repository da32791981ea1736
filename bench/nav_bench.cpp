// Navigation costs: a frame of 100 agents re-given the same destinations, and building the mesh of a
// 100 x 100 floor with 50 obstacles.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include <unistd.h>

#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "engine/runtime/runtime.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Triangles of an axis-aligned box, wound outward.
void addBox(std::vector<Vec3>& v, std::vector<int>& t, Vec3 c, Vec3 h) {
    // Index of the first corner this box adds. Adding it to each index below lets many boxes share
    // one pair of arrays.
    const int b = static_cast<int>(v.size());
    // The bits of i pick the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
    // is +x, -y, +z.
    for (int i = 0; i < 8; ++i)
        v.push_back(c + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
    // Rows depend on that numbering: 0, 4, 6, 2 all have bit 0 clear, so they form the -x face.
    // Reordering a row can turn its triangles inward.
    const int q[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (auto& f : q) t.insert(t.end(), {b + f[0], b + f[1], b + f[2], b + f[0], b + f[2], b + f[3]});
}

// The floor's top lies at y = 0 and the obstacles stand on it from 0 to 2. Centres reach 45 and
// half sizes 2.5, so none passes 47.5 on a floor that ends at 50.
void floorWithObstacles(std::vector<Vec3>& v, std::vector<int>& t) {
    addBox(v, t, {0, -0.5f, 0}, {50, 0.5f, 50});
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-45.f, 45.f), s(0.5f, 2.5f);
    for (int i = 0; i < 50; ++i) addBox(v, t, {u(rng), 1, u(rng)}, {s(rng), 1, s(rng)});
}

void BM_BuildFloor100With50Obstacles(benchmark::State& st) {
    std::vector<Vec3> v;
    std::vector<int> t;
    floorWithObstacles(v, t);
    Engine e;
    NavMesh mesh(e);
    int polys = 0;
    for (auto _ : st) {
        if (!mesh.build(v, t, NavBuildSettings{})) st.SkipWithError("build failed");
        polys = mesh.polygonCount();
    }
    st.counters["polygons"] = polys;
}
BENCHMARK(BM_BuildFloor100With50Obstacles)->Unit(benchmark::kMillisecond);

// 100 agents on the floor, each told the same destination every frame, then the agents' update of one
// frame. An agent that arrives is put back at its start (once per 20 s of walking).
void BM_Agents100SameDestination(benchmark::State& st) {
    // The process id keeps two runs at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("wf-nav-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "build.json") << R"({"scenes":["s"]})";
    {
        // The block closes the stream, so the scene is fully written before the runtime starts on
        // it.
        std::ofstream s(dir / "s.json");
        s << R"({"scene": "s", "objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]})";
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> u(-30.f, 30.f), sz(0.5f, 2.5f);
        for (int i = 0; i < 50; ++i)
            s << R"(, {"name": "Pillar", "position": [)" << u(rng) << ", 1, " << u(rng)
              << R"(], "components": [{"type": "BoxCollider", "size": [)" << sz(rng) << ", 2, " << sz(rng)
              << "]}]}";
        s << "]}";
    }
    log::setConsole(false);
    RuntimeOptions o;
    o.scenesDir = dir.string();
    o.prefsDir = dir.string();
    auto rt = std::make_unique<Runtime>(o);
    rt->start("s");
    Scene& scene = *rt->engine().activeScene();
    NavMesh& nav = *rt->engine().service<NavMesh>();
    struct A {
        NavMeshAgent* agent;
        Vec3 start, goal;
    };
    std::vector<A> agents;
    for (int i = 0; i < 100; ++i) {
        GameObject& g = scene.createObject("Agent");
        // Ten columns 9 apart and ten rows 1.2 apart: agent 37 starts at x 18.3, z -41.4 and heads
        // for z 40.4. Starts end at z -34.2 and goals begin at 33.2, while pillar centres stay
        // within 30.
        const Vec3 start(-45.f + 9.f * (i % 10) + 0.3f, 0, -45.f + 1.2f * (i / 10));
        g.transform().setPosition(start);
        auto& a = g.addComponent<NavMeshAgent>();
        a.setSpeed(4);
        agents.push_back({&a, start, Vec3(start.x, 0, 44.f - 1.2f * (i / 10))});
    }
    for (auto _ : st) {
        for (auto& a : agents) {
            a.agent->setDestination(a.goal);
            // Tested after the request, so an agent still without a path goes back to its start
            // and asks again next frame.
            if (!a.agent->hasPath()) a.agent->warp(a.start);
        }
        // Only the navigation update runs here, not a whole frame, which keeps other modules out
        // of the timing.
        nav.update(1.f / 60.f);
    }
    st.counters["requests_per_frame"] = double(nav.moveRequests()) / double(st.iterations());
    // Ends the life of the scene, nav and agent pointers, so the counter is read first. The
    // runtime also goes before the directory it was given.
    rt.reset();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_Agents100SameDestination)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
