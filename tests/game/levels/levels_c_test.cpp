// The second memory played through: the forest (Past2), the forest years later (Past2_After) and the
// way out at dawn (Past2_After2). Each level's input script runs headless from its start to its exit;
// in process, the paths a script does not take: caught in the forest (the red view, the mask, Try
// again with its counter reset), the thing that hides from no one in the grove, the intro cutscene
// watched to its end, and the tree house's memory watched or skipped.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/runtime/runtime.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "levels_fixture.h"
#include "support/world.h"

namespace {

using levels_fixture::Lines;
using levels_fixture::loadedScenes;
using levels_fixture::playScript;
using levels_fixture::scenesDir;

struct ForestRun {
    const char* scene;
    const char* input;
    double seconds;
    // Compared whole with the scenes the trace shows loaded, so a missing scene, an extra one or
    // one loaded twice fails the row.
    Lines loaded;
    /// Trace fragments that must appear in this order.
    Lines events;
    /// The collectible count and the kill count after the run (both start at 0).
    int charms;
    // Says whether there was a kill, not how many: the test compares it with `theScore > 0`.
    bool killed;
};

// The first two rows end by loading the scene of the row below, yet no row depends on another: the
// counters are reset before each run, so Past2_After expects 3 for itself and not 4 + 3 = 7.
// Fragments are matched as plain text, so the order of the fields inside one matters as much as
// their values.
const ForestRun kForestRuns[] = {
    {"Past2",
     "Past2.input",
     61,
     {"Past2", "Past2_After"},
     {
         R"("ev":"object.active","name":"SelectPanel","active":false)",
         R"("ev":"camera.view","camera":"FirstPersonCharacter")",
         R"("ev":"object.active","name":"forestCaption","active":true)",
         R"("ev":"object.destroyed","name":"Charm0")",
         R"("ev":"object.active","name":"ForestThing","active":true)",
         R"("ev":"object.destroyed","name":"Charm1")",
         R"("ev":"particles.play","object":"HunterFlash")",
         R"("ev":"object.destroyed","name":"ForestThing")",
         R"("ev":"object.active","name":"shotCaption","active":true)",
         R"("ev":"object.destroyed","name":"Charm2")",
         R"("ev":"object.active","name":"ForestExit","active":true)",
         R"("ev":"object.destroyed","name":"Bramble9")",
         R"("ev":"object.active","name":"HunterLantern","active":true)",
         R"("ev":"story.start","object":"ForestExit")",
         R"("ev":"particles.play","object":"ExitFlash")",
         R"("ev":"camera.view","camera":"ExitCamera")",
         R"("ev":"object.active","name":"Loading","active":true)",
         R"("ev":"scene.request","name":"Past2_After")",
     },
     4,
     false},
    {"Past2_After",
     "Past2_After.input",
     259,
     {"Past2_After", "Past2_After2"},
     {
         R"("ev":"object.active","name":"panel1","active":true)",
         R"("ev":"object.destroyed","name":"Ribbon0")",
         R"("ev":"object.destroyed","name":"Ribbon2")",
         R"("ev":"story.start","object":"Grove")",
         R"("ev":"camera.view","camera":"GroveCamera")",
         R"("ev":"object.active","name":"ThingStanding","active":true)",
         R"("ev":"camera.view","camera":"FirstPersonCharacter")",
         R"("ev":"object.active","name":"ForestThing","active":true)",
         R"("msg":"Hit Enemy")",
         R"("ev":"sound.play","object":"ForestThing","clip":"p2Die")",
         R"("ev":"object.destroyed","name":"ForestThing")",
         R"("ev":"camera.view","camera":"EndingCamera")",
         R"("ev":"object.active","name":"end_c23","active":true)",
         R"("ev":"camera.view","camera":"LastCamera")",
         R"("ev":"clip.play","object":"endingText","clip":"oneEndingText")",
         R"("ev":"object.active","name":"ContinueButton","active":true)",
         R"("ev":"ui.click","id":"continueButton")",
         R"("ev":"scene.request","name":"Past2_After2")",
     },
     3,
     true},
    {"Past2_After2",
     "Past2_After2.input",
     27,
     {"Past2_After2", "Floor1_New"},
     {
         R"("ev":"object.active","name":"dawnCaption","active":true)",
         R"("ev":"object.active","name":"Silhouette","active":true)",
         R"("ev":"camera.effects","camera":"FirstPersonCharacter","blur":0.6,"vignette":0.403)",
         R"("ev":"object.active","name":"Runner","active":true)",
         R"("ev":"animator.state","object":"Runner","state":"dissapear")",
         R"("msg":"anim has been played")",
         R"("ev":"object.destroyed","name":"Scarecrow")",
         R"("msg":"timer = 0")",
         R"("ev":"object.destroyed","name":"Runner")",
         R"("ev":"object.active","name":"fieldCaption","active":true)",
         R"("ev":"object.active","name":"gateHint","active":true)",
         R"("ev":"object.active","name":"Loading","active":true)",
         R"("ev":"scene.request","name":"Floor1_New")",
     },
     0,
     false},
};

TEST(ForestScripts, EachLevelOfTheSecondMemoryPlaysFromItsStartToItsExit) {
    for (const ForestRun& run : kForestRuns) {
        SCOPED_TRACE(run.scene);
        // The counters are statics and outlive a run: without the reset, the 4 charms of Past2
        // could still be in the count when Past2_After is checked for 3.
        game::resetSharedStatics();
        const Lines trace = playScript(run.scene, run.input, run.seconds);
        EXPECT_EQ(loadedScenes(trace), run.loaded);
        // `at` moves forward only, which is what enforces the order: each search begins at the
        // line where the last fragment was found. A fragment that occurs only before that line
        // runs `at` to the end of the trace. The matched line is not stepped over, so two
        // neighbouring fragments may be met by one line.
        std::size_t at = 0;
        for (const std::string& ev : run.events) {
            while (at < trace.size() && trace[at].find(ev) == std::string::npos) ++at;
            EXPECT_LT(at, trace.size()) << "missing, or out of order: " << ev;
            // With `at` at the end, each later fragment would fail as well; stopping here reports
            // just the first one that went missing.
            if (at == trace.size()) break;
        }
        for (const std::string& l : trace) EXPECT_EQ(l.find("\"level\":\"error\""), std::string::npos) << l;
        EXPECT_EQ(game::ScoreCounter::theScore, run.charms);
        EXPECT_EQ(game::KillCounter::theScore > 0, run.killed);
    }
    // Keeps the last row's counts from tests that run later in the same process.
    game::resetSharedStatics();
}

// Drives a world step by step. gtest makes a new fixture for each test, but the statics belong to
// the process, so they are reset both before and after.
struct Forest : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{scenesDir(), levels_fixture::newGame, ""}};
    Forest() { game::resetSharedStatics(); }
    ~Forest() override { game::resetSharedStatics(); }
    // The id is not the name the trace shows: "charm0" here, Charm0 there. The tests rely on
    // nullptr for a destroyed object, and a pointer found before a scene load has to be looked up
    // again after it.
    engine::GameObject* byId(const std::string& id) { return world.scene().findByFileId(id); }
    void start(const std::string& scene) {
        ASSERT_TRUE(world.load(scene));
        world.frames(2);
    }
    // Puts the player straight at the point, with no walk there; the two frames let the new place
    // take effect before the test looks.
    void teleport(engine::Vec3 p) {
        byId("player")->transform().setPosition(p);
        world.frames(2);
    }
    void tap(const std::string& button) {
        world.input().tapButton(button);
        world.frames(2);
    }
    // A plain substring search from line `from` on. Tests take `from` as the trace's size just
    // before an action, so a like line written earlier cannot answer for it.
    bool traced(const std::string& fragment, std::size_t from = 0) const {
        for (std::size_t i = from; i < world.trace().size(); ++i)
            if (world.trace()[i].find(fragment) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Forest, CaughtInTheTreesTheViewTurnsRedItsMaskShowsAndTryAgainStartsTheForestWithNoCharms) {
    start("Past2");
    tap("exit");
    ASSERT_TRUE(byId("cam")->activeSelf()) << "skipping the memory hands the player the view";
    // Gives the counter something to lose: the 0 after the restart shows a reset because it was 1
    // here.
    teleport({-7, 1, 10});
    tap("EE");
    EXPECT_EQ(game::ScoreCounter::theScore, 1);
    EXPECT_EQ(byId("charm0"), nullptr) << "the charm taken is gone";

    teleport({0, 1, 14});  // the grove's edge: it is shown
    engine::GameObject* monster = byId("monster");
    ASSERT_TRUE(monster->activeSelf());
    // start() has already traced a load of Past2, so without this mark the check for the reload
    // further down would pass on that first load.
    const std::size_t from = world.trace().size();
    const engine::Vec3 at = monster->transform().position();
    teleport({at.x, 1, at.z - 1.2f});  // right in front of it
    // Steps one frame at a time, 60 at most, and stops when the view changes, so the waits below
    // count from the touch and not from the teleport.
    for (int i = 0; i < 60 && !traced(R"("ev":"camera.view","camera":"KillCamera")", from); ++i)
        world.frames(1);
    ASSERT_TRUE(traced(R"("ev":"camera.view","camera":"KillCamera")", from)) << "its touch takes the view";
    // The checks fall between two stages: at about 2.1 s the red view has started but the button
    // is not up; at about 4.1 s the mask, the text and the button must be there.
    world.seconds(2.1);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"RedView","clip":"YingHuaDie4")", from));
    EXPECT_FALSE(byId("mobile1")->activeSelf()) << "the on-screen controls go";
    EXPECT_FALSE(byId("tryAgain")->activeSelf());
    world.seconds(2.0);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"Mask","clip":"theMask2")", from));
    EXPECT_TRUE(byId("caughtText")->activeSelf());
    ASSERT_TRUE(byId("tryAgain")->activeSelf());

    world.input().click("tryAgain");
    world.frames(2);
    EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"Past2")", from));
    EXPECT_EQ(game::ScoreCounter::theScore, 0) << "the forest starts again with no charms";
    ASSERT_NE(byId("charm0"), nullptr);
    EXPECT_TRUE(byId("select")->activeSelf()) << "and its memory's menu up again";
    // Looked up anew, since `monster` points at the object of the scene that was left.
    EXPECT_FALSE(byId("monster")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

// The charm at (-7, 10), which is charm0, is taken last here, while the script takes it first. The
// gate therefore has to go by the count, not by one certain charm.
TEST_F(Forest, InTheHollowTreeTheThingTurnsToItsDenAndTheBrambleGateHoldsUntilTheFourthCharm) {
    start("Past2");
    tap("exit");
    teleport({0, 1, 14});
    engine::GameObject* monster = byId("monster");
    ASSERT_TRUE(monster->activeSelf());
    // Distance along the ground, so a difference in height does not count: (0, 1, 0) and (3, 9, 4)
    // are 5 apart.
    auto flat = [](engine::Vec3 a, engine::Vec3 b) {
        return glm::length(engine::Vec3(a.x - b.x, 0, a.z - b.z));
    };
    const engine::Vec3 den = byId("den")->transform().position();
    teleport({9.6f, 1, 14});  // inside the hollow tree
    EXPECT_FALSE(byId("fireflies")->activeSelf()) << "its fireflies go dark while the player hides";
    // Measured once the player is hidden. Two seconds later the distance must have shrunk by more
    // than 2, say from 10 to below 8.
    const float hiddenAt = flat(monster->transform().position(), den);
    world.seconds(2);
    EXPECT_LT(flat(monster->transform().position(), den), hiddenAt - 2.f) << "it walks away to its den";

    EXPECT_FALSE(byId("exitZone")->activeSelf());
    for (const engine::Vec3 p : {engine::Vec3{7, 1, 18}, {-7, 1, 34}, {8, 1, 40}}) {
        teleport(p);
        tap("EE");
        EXPECT_NE(byId("bramble0"), nullptr) << "three charms leave the gate shut";
    }
    EXPECT_EQ(game::ScoreCounter::theScore, 3);
    EXPECT_FALSE(byId("exitZone")->activeSelf());
    teleport({-7, 1, 10});
    tap("EE");
    EXPECT_EQ(byId("bramble0"), nullptr);
    EXPECT_EQ(byId("bramble9"), nullptr);
    EXPECT_TRUE(byId("exitZone")->activeSelf()) << "the way to the forest's edge is shown";
    EXPECT_TRUE(byId("gateCaption")->activeSelf());
    // The lantern comes with a delay, so it must still be dark right after the gate opens; without
    // this check, one lit at once would pass as well.
    EXPECT_FALSE(byId("hunterLantern")->activeSelf());
    world.seconds(5.1);
    EXPECT_FALSE(byId("gateCaption")->activeSelf());
    EXPECT_TRUE(byId("hunterLantern")->activeSelf()) << "the lantern at the edge is lit 5 s later";
    EXPECT_EQ(world.errors(), 0);
}

// The waits add up from the watch tap: 14 s, 192 s, 194 s and 195 s. The checks at 192 and 194
// enclose the hand-over at 193.5 s, so a memory of another length needs new waits here.
TEST_F(Forest, TheForestsMemoryWatchedToItsEndHandsThePlayerControlAt193Seconds) {
    start("Past2");
    EXPECT_FALSE(byId("cam")->activeSelf()) << "the menu is up and the player's view off at the start";
    EXPECT_FALSE(byId("mobile1")->activeSelf());
    tap("watch");
    EXPECT_TRUE(traced(R"("ev":"story.start","object":"ForestMemory")"));
    world.seconds(14);
    EXPECT_TRUE(traced(R"("ev":"camera.view","camera":"CampCamera")")) << "the campfire stage takes the view";
    EXPECT_TRUE(byId("letterbox")->activeSelf());
    world.seconds(178);
    EXPECT_FALSE(byId("cam")->activeSelf());
    world.seconds(2);
    EXPECT_TRUE(byId("cam")->activeSelf()) << "play resumes at 193.5 s";
    EXPECT_TRUE(byId("mobile1")->activeSelf());
    EXPECT_FALSE(byId("letterbox")->activeSelf());
    EXPECT_TRUE(byId("bgm2")->activeSelf()) << "the forest's music";
    world.seconds(1);
    EXPECT_TRUE(byId("c24")->activeSelf()) << "the last captions follow while the player moves";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Forest, TheTreeHousesMemoryIsOfferedByEWatchedToTheGirlsTurnOrSkippedToTheWayOut) {
    for (const bool watch : {true, false}) {
        SCOPED_TRACE(watch ? "watched" : "skipped");
        start("Past2_After");
        // One trace grows through both passes, so each takes its own mark after loading; lines of
        // the first pass then cannot satisfy the second.
        const std::size_t from = world.trace().size();
        teleport({0, 1, 8});
        tap("E");
        EXPECT_FALSE(byId("select")->activeSelf()) << "E outside the tree house offers nothing";
        teleport({-6, 1, 9.5f});
        EXPECT_TRUE(byId("treeHint")->activeSelf());
        tap("E");
        ASSERT_TRUE(byId("select")->activeSelf());
        if (!watch) {
            tap("exit");
            EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"Past2_After2")", from));
            continue;
        }
        tap("watch");
        EXPECT_FALSE(byId("select")->activeSelf());
        EXPECT_FALSE(byId("treeHint")->activeSelf());
        world.seconds(2);
        EXPECT_TRUE(traced(R"("ev":"camera.view","camera":"MemoryCamera")", from));
        EXPECT_FALSE(byId("mobile1")->activeSelf());
        EXPECT_TRUE(byId("letterbox")->activeSelf());
        // A second mark, taken while the memory's camera has the view, so the player's camera must
        // take it back after this point.
        const std::size_t memory = world.trace().size();
        // 2 + 104.5 = 106.5 s since the tap, just past the 106.2 s at which play resumes. The
        // props are looked for at 108 s, after their end at 107.4 s.
        world.seconds(104.5);
        EXPECT_TRUE(traced(R"("ev":"camera.view","camera":"FirstPersonCharacter")", memory))
            << "play resumes at 106.2 s";
        EXPECT_TRUE(byId("mobile1")->activeSelf());
        EXPECT_FALSE(byId("letterbox")->activeSelf());
        EXPECT_TRUE(traced(R"("object":"TreeHouseGirl","param":"scary","value":true)", from));
        EXPECT_TRUE(byId("groveLantern")->activeSelf());
        world.seconds(1.5);
        EXPECT_EQ(byId("memProps"), nullptr) << "the memory's props are gone after 107.4 s";
        EXPECT_EQ(world.scene().name(), "Past2_After");
        EXPECT_EQ(world.errors(), 0);
    }
}

TEST_F(Forest, CaughtInTheGroveTryAgainStartsThePast2AfterChapterWithRunSpeedSeven) {
    start("Past2_After");
    teleport({0, 1, 30});
    world.seconds(16.5);
    engine::GameObject* monster = byId("monster");
    ASSERT_TRUE(monster->activeSelf());
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 15.f) << "the grove's reveal ends with run speed 15";
    const std::size_t from = world.trace().size();
    const engine::Vec3 at = monster->transform().position();
    teleport({at.x, 1, at.z - 1.2f});
    // One wait covers the touch and the stages after it, as only their end matters here; the
    // forest test above times them one by one.
    world.seconds(4.5);
    ASSERT_TRUE(byId("tryAgain")->activeSelf());
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"Mask","clip":"theMask2")", from));
    world.input().click("tryAgain");
    world.frames(2);
    EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"Past2_After")", from));
    // The run speed is a static, so loading the scene does not by itself undo the 15 left by the
    // reveal; the restart has to put 7 back.
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 7.f);
    EXPECT_FALSE(byId("monster")->activeSelf());
    EXPECT_EQ(game::KillCounter::theScore, 0) << "a death is no kill: the ending waits";
    EXPECT_FALSE(byId("endCam5")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
