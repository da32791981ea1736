// Shared harness of the levels tests: a level's input script played headless into a trace, the trace's
// scene loads, a check that fragments come in order, and an in-process world on the real scenes folder.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/components.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "layout_check.h"
#include "support/world.h"

namespace levels_fixture {

using Lines = std::vector<std::string>;

inline std::string scenesDir() {
    return std::string(WF_SOURCE_DIR) + "/scenes";
}

/// The scene names of the "scene.loaded" lines of a trace, in order.
inline Lines loadedScenes(const Lines& trace) {
    Lines out;
    for (const std::string& l : trace) {
        if (l.find("\"ev\":\"scene.loaded\"") == std::string::npos) continue;
        const auto at = l.find("\"name\":\"") + 8;
        out.push_back(l.substr(at, l.find('"', at) - at));
    }
    return out;
}

/// The error lines of a trace.
inline Lines errorLines(const Lines& trace) {
    Lines out;
    for (const std::string& l : trace)
        if (l.find("\"level\":\"error\"") != std::string::npos) out.push_back(l);
    return out;
}

/// A level script fails on a walk or look that got stuck and on any error line but one holding
/// `allowedError` (a known fault of the level's data, "" for none).
inline void expectPlayedClean(const std::string& input, const Lines& trace,
                              const std::string& allowedError = "") {
    for (const std::string& l : trace) {
        EXPECT_EQ(l.find("\"ev\":\"walk.stuck\""), std::string::npos) << input << ": " << l;
        EXPECT_EQ(l.find("\"ev\":\"look.stuck\""), std::string::npos) << input << ": " << l;
    }
    for (const std::string& l : errorLines(trace))
        EXPECT_TRUE(!allowedError.empty() && l.find(allowedError) != std::string::npos) << input << ": " << l;
}

/// The game's types for a new runtime, started as a new run of the game starts: the statics that outlive
/// a scene switch (run speed, counters, hiding and pause flags) are back at their values at program start,
/// so what one test's play left there does not reach the next.
inline void newGame(engine::Registry& reg) {
    game::resetSharedStatics();
    game::registerGameTypes(reg);
}

/// The game's runtime options over the shipped scenes, with `folder` as its preferences and data folder
/// (two runtimes given the same folder are two runs of the game on one phone).
inline engine::RuntimeOptions gameOptions(const std::string& folder) {
    engine::RuntimeOptions o;
    o.scenesDir = scenesDir();
    o.prefsDir = folder;
    o.dataDir = folder;
    o.registerTypes = newGame;
    return o;
}

/// Runs `input` (a file of the scenes folder) headless from `scene` for `seconds`; the trace lines. The
/// run is expected clean (expectPlayedClean), and its texts laid out well on every screen shape each
/// time the shown texts change (layout_check). With `dataPack` the game's data is read from that pack
/// instead of the scenes folder.
inline Lines playScript(const std::string& scene, const std::string& input, double seconds,
                        const std::string& allowedError = "", const std::string& dataPack = "") {
    testing_support::TempDir dir;
    engine::RuntimeOptions o = gameOptions(dir.path());
    o.dataPack = dataPack;
    o.tracePath = dir.path() + "/t.jsonl";
    {
        engine::Runtime rt(o);
        engine::HeadlessOptions h;
        h.scene = scene;
        h.inputPath = scenesDir() + "/" + input;
        h.seconds = seconds;
        layout_check::Watcher watch(input);
        h.afterFrame = [&watch](engine::Engine& e) { watch.afterFrame(e); };
        EXPECT_EQ(engine::runHeadless(rt, h), 0);
    }
    std::ifstream in(o.tracePath);
    Lines lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    expectPlayedClean(input, lines, allowedError);
    return lines;
}

/// Expects every fragment of `events` in `trace`, each on a line after the previous one's.
inline void expectInOrder(const Lines& trace, const Lines& events) {
    std::size_t at = 0;
    for (const std::string& ev : events) {
        while (at < trace.size() && trace[at].find(ev) == std::string::npos) ++at;
        EXPECT_LT(at, trace.size()) << "missing, or out of order: " << ev;
        if (at == trace.size()) return;
    }
}

/// A whole runtime on the real scenes folder, stepped in process.
struct LevelWorld : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{scenesDir(), newGame, ""}};
    engine::GameObject* byId(const std::string& id) { return world.scene().findByFileId(id); }
    void start(const std::string& scene) {
        ASSERT_TRUE(world.load(scene));
        world.frames(2);
    }
    void teleport(engine::Vec3 p) {
        byId("player")->transform().setPosition(p);
        world.frames(2);
    }
    /// Puts the player at `from`, walks forward for `seconds` and returns how far along z it got.
    float walkFor(engine::Vec3 from, double seconds) {
        byId("player")->transform().setPosition(from);
        world.frames(2);
        world.input().setAxis("Vertical", 1);
        world.seconds(seconds);
        world.input().setAxis("Vertical", 0);
        world.frames(1);
        return byId("player")->transform().position().z;
    }
    /// After a kill: the game-over display is up, and "Try again" (or, without it, the death fade `fadeClip`
    /// that comes 5 s after the monster's first frame) starts `scene` again. Trace lines from `from` on.
    void restartAfterDeath(bool tryAgain, const std::string& fadeClip, const std::string& scene,
                           std::size_t from) {
        ASSERT_TRUE(byId("gameOver")->activeSelf());
        if (tryAgain) {
            world.input().click("continue");
            world.frames(2);
        } else {
            world.seconds(3.0);
            EXPECT_TRUE(traced(R"("clip.play","object":"DeathFadePanel","clip":")" + fadeClip + "\"", from));
            world.seconds(1.2);
        }
        EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":")" + scene + "\"", from))
            << "the level starts again";
        EXPECT_EQ(world.scene().name(), scene);
    }
    /// A volume slider (its scene-file id), the mixer parameter it sets and a value to move it to.
    struct SliderRow {
        const char* slider;
        const char* param;
        float value;
    };
    /// Moves each slider and checks that the "GameMixer" mixer's parameter has its value a frame later.
    void expectSlidersSetTheMixer(std::initializer_list<SliderRow> rows) {
        engine::AudioMixer* mixer = engine::AudioMixerRef("GameMixer").get();
        ASSERT_NE(mixer, nullptr);
        for (const SliderRow& r : rows) {
            byId(r.slider)->getComponent<engine::ui::Slider>()->setValue(r.value);
            world.frames(1);
            EXPECT_EQ(mixer->getFloat(r.param), r.value) << r.param;
        }
    }
    void tap(const std::string& button) {
        world.input().tapButton(button);
        world.frames(2);
    }
    bool traced(const std::string& fragment, std::size_t from = 0) const {
        for (std::size_t i = from; i < world.trace().size(); ++i)
            if (world.trace()[i].find(fragment) != std::string::npos) return true;
        return false;
    }
};

}  // namespace levels_fixture
