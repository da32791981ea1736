// Frame cost of the player's controller walking and turning through 150 interaction zones (the number of
// zone scripts in the game), each testing its flag and a held action button every frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "bench/empty_stage.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/runtime/runtime.h"
#include "game/common/zone.h"
#include "game/player/first_person_controller.h"
#include "game/register.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A minimal zone whose update makes the acts test every frame, so the cost measured grows with the
// number of zones.
class BenchZone final : public game::Zone {
public:
    BenchZone() : Zone(game::ZoneKind::Flag) {}
    bool range = false;
    int acted = 0;
    void update() override {
        if (acts(game::inputs::E.held())) ++acted;
    }

protected:
    // Hands the base class the address of this object's own flag, so the pointer is good only as
    // long as the zone lives.
    bool* zoneFlag() override { return &range; }
};

struct Hall : bench_support::EmptyStage {
    // Builds the whole scene and lets it settle, so a finished Hall is ready to be timed.
    explicit Hall(int zones) : EmptyStage("player", game::registerGameTypes) {
        Scene& s = *scene;
        GameObject& floor = s.createObject("Floor");
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>().setSize({200, 1, 200});
        for (int i = 0; i < zones; ++i) {
            GameObject& z = s.createObject("Zone");
            // Rows of 15, 4 units apart: zone 149 lands at x 26, z 6, so 150 zones fill ten rows.
            z.transform().setPosition({-30.f + 4.f * float(i % 15), 1, -30.f + 4.f * float(i / 15)});
            auto& b = z.addComponent<BoxCollider>();
            b.setSize({2, 2, 2});
            b.setTrigger(true);
            z.addComponent<BenchZone>();
        }
        GameObject& p = s.createObject("Player");
        p.setTag("Player");
        // Half the height of 1.8 is 0.9, so the centre starts 0.08 higher than that above the
        // floor's top at y = 0. In x and z it is midway between grid lines at -2 and 2.
        p.transform().setPosition({0, 0.98f, 0});
        auto& cc = p.addComponent<CharacterController>();
        cc.setRadius(0.4f);
        cc.setHeight(1.8f);
        p.addComponent<AudioSource>().playOnAwake = false;
        GameObject& cam = s.createObject("FirstPersonCharacter");
        cam.transform().setParent(&p.transform(), false);
        // Set after parenting, so the offset is measured from the player.
        cam.transform().setLocalPosition({0, 0.8f, 0});
        auto& c = p.addComponent<game::FirstPersonControllerNonNameSpace>();
        c.m_StickToGroundForce = 10;
        c.m_GravityMultiplier = 2;
        c.m_StepInterval = 5;
        c.m_UseHeadBob = true;
        // Half a second of untimed frames keeps start-up and the first drop out of the figures.
        for (int i = 0; i < 30; ++i) rt->frame(1.f / 60.f);
    }
};

void BM_PlayerFrameThroughZones(benchmark::State& state) {
    Hall hall(static_cast<int>(state.range(0)));
    Input& in = hall.rt->engine().input();
    // The axis and button are set once for the run, while the touchpad turn is added anew before
    // each frame.
    in.setAxis("Vertical", 1);
    in.setButton("E", true);
    for (auto _ : state) {
        in.addTouchpad("Touchpad", {0.05f, 0});  // walk a wide circle through the grid
        hall.rt->frame(1.f / 60.f);
    }
    // One item is one frame, so the items per second read as frames per second.
    state.SetItemsProcessed(state.iterations());
}
// The run with 0 zones is the baseline: subtracting it from the run with 150 leaves what the zones
// cost.
BENCHMARK(BM_PlayerFrameThroughZones)->Arg(0)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
