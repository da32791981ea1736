// Four levels played as on a phone: the input scripts put fingers on the on-screen stick, the look pad
// and the action buttons only (`touchonly`: any other verb is refused with an error line, which fails
// the run), and each reaches its exit, also where the exit reads the hardware key E and where a carried
// bottle is thrown and dropped by what reads the mouse buttons.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/assets/assets.h"
#include "engine/input/input_script.h"
#include "engine/input/touch_screen.h"
#include "engine/ui/components.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

struct TouchRun {
    const char* scene;
    const char* input;
    double seconds;
    Lines loaded;
    /// What the run does after `touchonly`, in order, as the trace shows it: at least the taking of
    /// the exit.
    Lines inOrder;
};

const TouchRun kTouchRuns[] = {
    {"Main",
     "Main_Touch.input",
     59,
     {"Main", "Floor4_New"},
     {R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_34")"}},
    {"Floor4_New",
     "Floor4_New_Touch.input",
     28,
     {"Floor4_New", "Floor3"},
     {R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_23")"}},
    {"Past3_After2",
     "Past3_After2_Touch.input",
     26,
     {"Past3_After2", "Past3_After3"},
     {R"("ev":"clip.play","object":"Player","clip":"twirl")"}},
    // The bottle, carried round off the floor, is set down by the second action button and falls (a
    // carried one cannot: it rides on the camera); taken again, the action button throws it, with its
    // sound. Then the room, and back by the wood door, which reads key E.
    {"Storeroom",
     "Storeroom_Touch.input",
     34,
     {"Storeroom", "ChapterHall"},
     {R"("ev":"input","verb":"tap","arg":"action")",
      R"("ev":"trigger.exit","trigger":"Bottle","other":"Floor")",
      R"("ev":"input","verb":"tap","arg":"action2")",
      R"("ev":"trigger.enter","trigger":"Bottle","other":"Floor")",
      R"("ev":"input","verb":"tap","arg":"action")", R"("ev":"sound.play","object":"Bottle")",
      R"("ev":"clip.play","object":"Open1","clip":"Open1")",
      R"("ev":"clip.play","object":"位置以這為主","clip":"opendoor")"}},
};

TEST(TouchOnly, LevelsReachTheirExitsByFingersOnTheScreen) {
    const std::set<std::string> touchVerbs = {"touchonly", "tap",    "touchhold", "touchrelease", "stick",
                                              "swipe",     "walkto", "lookat",    "wait",         "quit"};
    for (const TouchRun& r : kTouchRuns) {
        SCOPED_TRACE(r.input);
        std::string err;
        const auto script = engine::InputScript::load(levels_fixture::scenesDir() + "/" + r.input, &err);
        ASSERT_TRUE(script) << err;
        ASSERT_FALSE(script->commands().empty());
        EXPECT_EQ(script->commands().front().verb, "touchonly") << "the script plays by touch from its start";
        for (const auto& c : script->commands())
            EXPECT_EQ(touchVerbs.count(c.verb), 1u)
                << "line " << c.line << ": '" << c.verb << "' is not a touch";

        const Lines trace = levels_fixture::playScript(r.scene, r.input, r.seconds);
        EXPECT_EQ(levels_fixture::loadedScenes(trace), r.loaded);
        Lines inOrder{R"("ev":"input","verb":"touchonly")"};
        inOrder.insert(inOrder.end(), r.inOrder.begin(), r.inOrder.end());
        levels_fixture::expectInOrder(trace, inOrder);
    }
}

TEST(TouchOnly, AScriptThatPlaysByTouchRefusesKeysAndVirtualInputs) {
    testing_support::World world;
    world.emptyScene();
    std::string err;
    auto script = engine::InputScript::parse(
        "0 touchonly\n0 key e\n0 press E\n0 axis Vertical 1\n0 touchpad 3 0\n", &err);
    ASSERT_TRUE(script) << err;
    script->apply(world.engine(), 0);
    world.frames(1);
    EXPECT_FALSE(world.input().getKeyDown(engine::Key::E));
    EXPECT_FALSE(world.input().getButtonDown("E"));
    EXPECT_EQ(world.input().getAxis("Vertical"), 0.f);
    EXPECT_EQ(world.input().getTouchpad("Touchpad"), engine::Vec2(0));
    EXPECT_EQ(world.errors(), 4) << "one error line per refused verb";
}

}  // namespace

namespace {

// The captions name the control the player has: the keys on the desktop, the on-screen controls by touch.
struct Captions : levels_fixture::LevelWorld {};

TEST_F(Captions, NameTheKeysOnTheDesktopAndTheOnScreenControlsByTouch) {
    struct Row {
        const char* controls;
        const char* stairs;
        const char* back;
    };
    const Row rows[] = {
        {"desktop", "The service stairs go down into the dark. Press E to go down.",
         "The stairwell you came down. E: leave the hospital for the title."},
        {"touch", "The service stairs go down into the dark. Press the action button to go down.",
         "The stairwell you came down. The action button: leave the hospital for the title."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.controls);
        world.runtime().files().setControls(r.controls);
        start("Floor4_New");
        EXPECT_EQ(byId("stairsHint")->getComponent<engine::ui::Text>()->text, r.stairs);
        EXPECT_EQ(byId("backHint")->getComponent<engine::ui::Text>()->text, r.back);
    }
}

// The storeroom's bottle: thrown by the left mouse button or the action button, dropped by the right
// one or the second action button (labelled "Drop").
TEST_F(Captions, TheBottlesHintNamesItsThrowAndDropByTheControlsInUse) {
    struct Row {
        const char* controls;
        const char* hint;
    };
    const Row rows[] = {
        {"desktop",
         "A bottle lies by the back wall. E: pick it up; then the left mouse button throws it, the right "
         "mouse button "
         "sets it down."},
        {"touch",
         "A bottle lies by the back wall. The action button: pick it up; then the action button throws it, "
         "the Drop "
         "button sets it down."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.controls);
        world.runtime().files().setControls(r.controls);
        start("Storeroom");
        EXPECT_EQ(byId("bottleHint")->getComponent<engine::ui::Text>()->text, r.hint);
    }
}

}  // namespace

namespace {

// In the second dream's zones the one action button says what it does and sends what each reads: the
// mirror door's key E, the crack's "EE", the wake spot's screen Space; outside them the fan's "E".
struct ActionInTheDream : levels_fixture::LevelWorld {};

TEST_F(ActionInTheDream, TheLabelFollowsTheZoneThePlayerStandsIn) {
    start("Past3_After2");
    auto* screen = world.engine().service<engine::TouchScreen>();
    ASSERT_NE(screen, nullptr);
    struct Row {
        const char* where;
        engine::Vec3 at;
        const char* label;
    };
    const Row rows[] = {
        {"the start, outside the zones", {0, 1, 8}, "Strike"},
        {"the crack in the west wall (EE)", {-8, 1, 3}, "Go through"},
        {"the wake spot (its screen's Space)", {7.5f, 1, 3}, "Go on"},
        {"the way back to the title", {0, 1, 1.5f}, "Leave"},
    };
    for (const Row& r : rows) {
        teleport(r.at);
        EXPECT_EQ(screen->controlLabel("action"), r.label) << r.where;
    }
    // On the wake spot the button sends Space: the screen's fade starts.
    teleport({7.5f, 1, 3});
    screen->fingerDown(300, *screen->controlCentre("action"));
    world.frames(1);
    screen->fingerUp(300);
    world.frames(2);
    EXPECT_FALSE(world.events("clip.play").empty());
    bool faded = false;
    for (const std::string& l : world.events("clip.play"))
        faded = faded || l.find("FadeOut_Dbasement") != std::string::npos;
    EXPECT_TRUE(faded) << "the wake screen's Space, sent by the action button";
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace

namespace {

struct TouchVerbs : levels_fixture::LevelWorld {};

// A script that taps a button keeps the axes its `axis` lines set; the stick's push goes when it lifts.
TEST_F(TouchVerbs, LeaveTheAxesOfOtherLinesAloneUntilTheStickIsHeld) {
    start("Floor4_New");
    std::string err;
    auto script =
        engine::InputScript::parse("0 axis Vertical 0.5\n0 tap Jump\n0.1 stick 0 1\n0.2 stick 0 0\n", &err);
    ASSERT_TRUE(script) << err;
    struct Step {
        double at;
        float vertical;
    };
    for (const Step s : {Step{0.05, 0.5f}, Step{0.15, 1.f}, Step{0.25, 0.f}}) {
        for (double t = 0; t <= s.at; t += 1.0 / 60) {
            script->apply(world.engine(), t);
            world.frames(1);
        }
        EXPECT_FLOAT_EQ(world.input().getAxis("Vertical"), s.vertical) << "at " << s.at;
    }
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
