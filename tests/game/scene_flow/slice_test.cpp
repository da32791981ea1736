// The first playable slice: title -> play -> take the key -> the stairwell fade -> the fourth floor,
// once in process step by step and once as the headless runner plays scenes/slice.input; plus the
// fifth floor's other ways out, its pause menu and its quit window.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"
#include "game/register.h"
#include "game/shell/menus.h"
#include "game/shell/quit_window.h"
#include "support/world.h"

namespace {

using Names = std::vector<std::string>;

// WF_SOURCE_DIR is set when the tests are built, so the scene files are found whatever directory
// the tests run from.
std::string scenesDir() {
    return std::string(WF_SOURCE_DIR) + "/scenes";
}

/// The scene names of the "scene.loaded" lines of a trace, in order.
Names loadedScenes(const std::vector<std::string>& trace) {
    Names out;
    for (const std::string& l : trace) {
        if (l.find("\"ev\":\"scene.loaded\"") == std::string::npos) continue;
        // The prefix "name":" is 8 characters long, so `at` lands on the first letter of the name
        // and the cut runs up to the closing quote: "name":"Main" gives Main.
        const auto at = l.find("\"name\":\"") + 8;
        out.push_back(l.substr(at, l.find('"', at) - at));
    }
    return out;
}

struct Slice : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{scenesDir(), game::registerGameTypes, ""}};
    // Looks in the scene that is current at the time of the call, and finds inactive objects too.
    // The result is null once the object is gone, so a pointer from before a scene switch must be
    // looked up again.
    engine::GameObject* byId(const std::string& id) { return world.scene().findByFileId(id); }
    // The two frames after the move let the scene react to the new position before the test
    // presses a key or reads a prompt.
    void teleport(engine::Vec3 p) {
        byId("player")->transform().setPosition(p);
        world.frames(2);
    }
    void startMain() {
        ASSERT_TRUE(world.load("Main"));
        world.frames(2);
    }
};

TEST_F(Slice, FromTheTitleThroughTheKeyAndTheStairwellToTheFourthFloor) {
    ASSERT_TRUE(world.load("MainTitle_Hospital"));
    world.frames(10);
    world.input().click("play");
    world.frames(2);
    ASSERT_EQ(world.scene().name(), "Main");

    // The stairwell is locked while the key lies on the desk.
    teleport({0, 1, 22.8f});
    world.input().tapKey(engine::Key::E);
    // Longer than the one-second fade, so a door that had wrongly opened would have changed the
    // scene by now.
    world.seconds(1.5);
    EXPECT_EQ(world.scene().name(), "Main");
    EXPECT_NE(byId("stairDoor"), nullptr);

    teleport({0.2f, 1, 8});
    // The key on the desk answers to the named button "E", held here over two frames, while the
    // stairwell answers to the hardware key E. The two inputs are set separately.
    world.input().setButton("E", true);
    world.frames(2);
    world.input().setButton("E", false);
    EXPECT_FALSE(byId("key")->activeSelf()) << "the key is taken";

    teleport({0, 1, 22.8f});
    world.input().tapKey(engine::Key::E);
    world.frames(1);
    EXPECT_EQ(world.scene().findByFileId("stairDoor"), nullptr) << "the door opens as the fade starts";
    // With the frame before it this makes about 0.92 s, just short of the fade's second; the next
    // 0.2 s carries it past.
    world.seconds(0.9);
    EXPECT_EQ(world.scene().name(), "Main") << "the fade takes a second";
    world.seconds(0.2);
    EXPECT_EQ(world.scene().name(), "Floor4_New");
    // Comparing the whole list also rules out a scene loaded twice or a detour in between.
    EXPECT_EQ(loadedScenes(world.trace()), (Names{"MainTitle_Hospital", "Main", "Floor4_New"}));
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Slice, TheHeadlessRunOfTheSliceScriptTracesEverySceneSwitch) {
    testing_support::TempDir dir;
    engine::RuntimeOptions o;
    o.scenesDir = scenesDir();
    o.prefsDir = dir.path();
    o.dataDir = dir.path();
    o.tracePath = dir.path() + "/t.jsonl";
    o.registerTypes = game::registerGameTypes;
    {
        engine::Runtime rt(o);
        engine::HeadlessOptions h;
        h.scene = "MainTitle_Hospital";
        h.inputPath = scenesDir() + "/slice.input";
        h.seconds = 30;  // the script walks and quits on its own
        ASSERT_EQ(engine::runHeadless(rt, h), 0);
    }
    std::ifstream in(o.tracePath);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(loadedScenes(lines), (Names{"MainTitle_Hospital", "Main", "Floor4_New", "MainTitle_Hospital"}));
    for (const std::string& l : lines) EXPECT_EQ(l.find("\"level\":\"error\""), std::string::npos) << l;
}

TEST_F(Slice, TheElevatorShowsItsPromptInsideAndGoesToTheFirstFloor) {
    startMain();
    engine::GameObject* prompt = byId("elevatorPrompt");
    EXPECT_FALSE(prompt->activeSelf());
    teleport({-1.0f, 1, 15});
    EXPECT_TRUE(prompt->activeSelf());
    // Unlike the stairwell there is no fade here: the floor changes within the frame of the press.
    world.input().tapButton("E");
    world.frames(1);
    EXPECT_EQ(world.scene().name(), "Floor1_New");
}

TEST_F(Slice, HoldingMenuPausesAndTheResumeButtonGoesOn) {
    startMain();
    world.input().setButton("Menu", true);
    world.frames(1);
    world.input().setButton("Menu", false);
    world.frames(1);
    EXPECT_TRUE(byId("pauseUI")->activeSelf());
    EXPECT_FLOAT_EQ(world.engine().time().timeScale(), 0.f);
    world.input().click("resume");
    // Frames still run at time scale 0, which is how the click on the stopped game's button gets
    // handled.
    world.frames(1);
    EXPECT_FALSE(byId("pauseUI")->activeSelf());
    EXPECT_FLOAT_EQ(world.engine().time().timeScale(), 1.f);
}

TEST_F(Slice, EscapeOpensTheQuitWindowAndItsQuitEndsTheGame) {
    startMain();
    auto* quit = byId("quitWindow")->getComponent<game::EseGame>();
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shown(), 0);
    world.input().tapKey(engine::Key::Escape);
    world.frames(2);
    EXPECT_NE(quit->shown(), 0);
    world.input().click("Quit");
    world.frames(2);
    // Quitting sets a request that the engine's owner reads; the test's own process goes on.
    EXPECT_TRUE(world.engine().quitRequested());
}

}  // namespace
