// The sequencer itself: every story timeline adds up to its table, every script is registered, and the
// flag pairs run their steps once, in declared order, one frame after the routine raised them.
#include <string>
#include <utility>
#include <vector>

#include "game/common/sequencer.h"
#include "game/story/enter_final_battle.h"
#include "game/story/memories.h"
#include "game/story/scene_start.h"
#include "game/story/story_endings.h"
#include "game/story/walk_ins.h"
#include "story_fixture.h"

namespace story_test {
namespace {

// Checks the sequencer at two levels: as data, by asking each story timeline for its own report,
// and live, by running a small behaviour frame by frame. The data tests need no world, since
// timeline() is static and check() returns the step count, the length and a list of problems. The
// live test drives Probe, whose routine raises flags that its update() turns into recorded steps,
// so the order and the frame of each step can be read from one list. Member is one row of the
// expected step counts and lengths.
struct Member {
    const char* name;
    game::TimelineReport report;
    int steps;
    double length;
};

// Steps and lengths as the members table gives them.
TEST(StoryTimelines, EveryTimelineAddsUpToItsTable) {
    // The figures have to agree with the tables of the scene tests. middleOnF3F2, for instance,
    // has 5 steps: the start, then the changes at 0.5, 5.5, 10.5 and 15.5, the last of which is
    // its length.
    const std::vector<Member> members = {
        {"EnterFinalBattle", game::EnterFinalBattle::timeline().check(), 37, 159.2},
        {"Floor3After", game::Floor3After::timeline().check(), 46, 206.0},
        {"P3After3Trigger", game::P3After3Trigger::timeline().check(), 100, 485.4},
        {"mainStarter", game::mainStarter::timeline().check(), 11, 47.5},
        {"subtitle", game::subtitle::timeline().check(), 25, 133.0},
        {"Lv1_Plot", game::Lv1_Plot::timeline().check(), 23, 71.0},
        {"middleOnF3F2", game::middleOnF3F2::timeline().check(), 5, 15.5},
        {"P2AfterStarter", game::P2AfterStarter::timeline().check(), 4, 11.5},
        {"girlAnim", game::girlAnim::timeline().check(), 49, 245.2},
        {"boyAnim", game::boyAnim::timeline().check(), 33, 158.6},
        {"beautyTrigger", game::beautyTrigger::timeline().check(), 60, 298.7},
        {"Past2Starter", game::Past2Starter::timeline().check(), 42, 204.5},
        {"P2AfterFinal", game::P2AfterFinal::timeline().check(), 24, 107.4},
        {"F1SlideShow", game::F1SlideShow::timeline().check(), 6, 5.7},
        {"toPast2After", game::toPast2After::timeline().check(), 6, 15.1},
        {"P2monsterTrigger", game::P2monsterTrigger::timeline().check(), 9, 16.1},
        {"P3A6_monsterTrigger", game::P3A6_monsterTrigger::timeline().check(), 11, 28.6},
        {"toFinal", game::toFinal::timeline().check(), 3, 5.51},
    };
    for (const Member& m : members) {
        EXPECT_EQ(m.report.steps, m.steps) << m.name;
        // Decimal seconds such as 5.7 have no exact binary value, hence the tolerance.
        EXPECT_NEAR(m.report.length, m.length, 1e-6) << m.name;
        // Each problem becomes its own non-fatal failure, so one run reports the faults of all
        // timelines.
        for (const std::string& p : m.report.problems) ADD_FAILURE() << m.name << ": " << p;
    }
}

TEST(StoryTimelines, CheckReportsAMistypedWait) {
    struct T {
        bool z = false;
        engine::Ref<engine::GameObject> c1, c2, c3;
    };
    // Waits add up from step to step: c3 is reached at 6.0 + 4.0 = 10.0 instead of the declared
    // 11.0, and step 4 at 14.0 instead of 15.0. One wrong time is therefore reported at step 3 and
    // again at step 4.
    const game::Timeline<T> t = game::Timeline<T>()
                                    .step(0, 0.0, {game::setStarted(&T::z)}, 1.0)
                                    .step(1, 1.0, {game::show(&T::c1)}, 5.0)
                                    .run(2, 3, 6.0, 11.0, {&T::c2, &T::c3}, 4.0)  // c3 falls due at 10.0
                                    .last(4, 15.0, {game::hide(&T::c3)});
    const game::TimelineReport r = t.check();
    EXPECT_EQ(r.steps, 5);
    // Fatal on purpose, because the next lines index both entries.
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_NE(r.problems[0].find("step 3"), std::string::npos) << r.problems[0];
    EXPECT_NE(r.problems[1].find("step 4"), std::string::npos) << r.problems[1];
}

TEST(StoryTimelines, EveryStoryScriptIsRegistered) {
    engine::Registry reg;
    game::registerGameTypes(reg);
    // Trytext is listed here although it has no row in the timeline table. The fixture makes
    // scripts by these names, so a renamed type must be changed here too.
    for (const char* n : {"EnterFinalBattle", "Trytext", "Floor3After", "P3After3Trigger", "mainStarter",
                          "subtitle", "Lv1_Plot", "middleOnF3F2", "P2AfterStarter", "girlAnim", "boyAnim",
                          "beautyTrigger", "Past2Starter", "P2AfterFinal", "F1SlideShow", "toPast2After",
                          "P2monsterTrigger", "P3A6_monsterTrigger", "toFinal"})
        EXPECT_NE(reg.find(n), nullptr) << n;
}

// A small sequence made in code: two flagged steps raised in the same frame in the opposite order, and
// a step that fails once.
struct Probe final : engine::Behaviour {
    // Step 0 sets this inside the first update(), which keeps later updates from starting a second
    // routine.
    bool z = false;
    // a, c and e start false and are raised by the timeline; b, d and f start true and are their
    // partners in the pairs table.
    bool a = false, b = true, c = false, d = true, e = false, f = true;
    engine::Ref<engine::GameObject> c1;
    std::vector<std::string> ran;
    bool failOnce = true;

    static const game::Timeline<Probe>& timeline() {
        // Step 1 raises c before a, the reverse of the pairs table, so the recorded order shows
        // which of the two decides.
        static const game::Timeline<Probe> t =
            game::Timeline<Probe>()
                .step(0, 0.0, {game::setStarted(&Probe::z)}, 0.5)
                .step(1, 0.5, {game::raise(&Probe::c), game::raise(&Probe::a), game::show(&Probe::c1)}, 0.5)
                .last(2, 1.0, {game::raise(&Probe::e)});
        return t;
    }
    void update() override {
        static const game::FlagPair<Probe> pairs[] = {
            {&Probe::a, &Probe::b, [](Probe& p) { p.ran.push_back("a"); }},
            {&Probe::c, &Probe::d, [](Probe& p) { p.ran.push_back("c"); }},
            {&Probe::e, &Probe::f,
             [](Probe& p) {
                 // std::exchange clears failOnce before the throw, so the retry gets through; the
                 // failed attempt records nothing.
                 if (std::exchange(p.failOnce, false)) throw engine::MissingReference("not yet");
                 p.ran.push_back("e");
             }},
        };
        if (!z) startRoutine(game::playTimeline(*this, timeline()));
        // Flags raised when the routine resumes at 0.5 s are picked up here only in the next
        // frame's update().
        game::runPairs(*this, pairs);
    }
};

// Builds its objects by hand and never calls stage(), so script stays null and check(), which
// reads it, can't be used here.
TEST_F(StoryStage, FlagPairsRunOnceInDeclaredOrderOneFrameLate) {
    GameObject& cap = scene->createObject("c1");
    cap.setActive(false);
    auto& p = scene->createObject("probe").addComponent<Probe>();
    p.c1 = &cap;
    world.frames(1);  // start, and step 0 inside the first update
    started();
    runTo(frameOf(0.5));
    EXPECT_TRUE(cap.activeSelf()) << "the routine's own caption shows at once";
    EXPECT_TRUE(p.ran.empty()) << "flagged steps wait for the next frame";
    world.frames(1);
    EXPECT_EQ(p.ran, (std::vector<std::string>{"a", "c"}));
    // e is raised in frame 60 of the routine, its step throws in frame 61 and succeeds in frame
    // 62.
    runTo(frameOf(1.0, 1));
    EXPECT_EQ(p.ran.size(), 2u) << "the failing step is left pending";
    world.frames(1);
    EXPECT_EQ(p.ran, (std::vector<std::string>{"a", "c", "e"}));
    world.frames(60);
    EXPECT_EQ(p.ran.size(), 3u) << "each step runs once";
    // The single error is the deliberate throw: it is logged once and does not stop later updates.
    EXPECT_EQ(world.errors(), 1);
}

}  // namespace
}  // namespace story_test
