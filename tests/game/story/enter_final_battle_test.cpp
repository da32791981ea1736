// EnterFinalBattle: the select menu, the whole timeline to the ending screen, the skip, and what a
// missing actor or object does.
#include "story_fixture.h"

namespace story_test {
namespace {

const std::vector<Actor> kActors = {{"a1", {"wbw"}},          {"a2", {"a1", "a2", "a3"}},
                                    {"a3", {"wbw2"}},         {"a4", {"oneEndingBG"}},
                                    {"a5", {"oneEndingPic"}}, {"a6", {"oneEndingText"}}};

struct EnterFinalBattleTest : StoryStage {
    void SetUp() override {
        StoryStage::SetUp();
        stage("EnterFinalBattle", kActors);
    }
    /// Opens the menu in the zone and chooses "watch": the routine starts in that frame.
    void watch() {
        enter();
        tap("E");
        ASSERT_TRUE(on("select"));
        tap("watch");
        started();
    }
};

TEST_F(EnterFinalBattleTest, StartStateHidesTheMenuCaptionsAndEndingScreen) {
    for (const char* off : {"select", "p2", "p7", "p12", "BGM2", "BGM3", "ps", "t2", "button", "c1", "c24"})
        EXPECT_FALSE(on(off)) << off;
    for (const char* up : {"p1", "BGM1", "t1", "mobile1", "mobile2", "UIP"}) EXPECT_TRUE(on(up)) << up;
}

TEST_F(EnterFinalBattleTest, WholeTimelineEndsOnTheContinueButton) {
    watch();
    const std::vector<Row> rows = join({
        {{0.0, 0, What::Off, "select"}, {0.0, 0, What::Off, "UIP"}},
        // a: the fade overlay, one frame after the routine raised it
        {{0.1, 0, What::Clip, "a1", "wbw", false}, {0.1, 1, What::Clip, "a1", "wbw"}},
        // c: the cutscene stage takes over
        edge(1.1, 1, "p1", false),
        edge(1.1, 1, "p2", true),
        edge(1.1, 1, "ps", true),
        edge(1.1, 1, "t1", false),
        edge(1.1, 1, "t2", true),
        edge(1.1, 1, "mobile1", false),
        edge(1.1, 1, "mobile2", false),
        {{3.1, 1, What::Clip, "a2", "a1"}},
        caption("c1", 9.1, 15.0),
        caption("c2", 15.0, 20.9),
        {{22.9, 1, What::Clip, "a2", "a2"}},
        edge(22.9, 1, "p3", true),
        // i: the bomb and the second music; c3 shows at once
        {{23.4, 1, What::Sound, "", "bombAC"}},
        edge(23.4, 1, "BGM1", false),
        edge(23.4, 1, "BGM2", true),
        captions(23.4, {{"c3", 5.9}, {"c4", 5.9}, {"c5", 5.9}, {"c6", 5.9}, {"c7", 5.9}, {"c8", 5.9}}),
        {{58.8, 1, What::Clip, "a2", "a3"}},
        edge(58.8, 1, "p4", true),
        captions(58.8, {{"c9", 3.9}, {"c10", 5.9}}),
        {{69.6, 1, What::Clip, "a3", "wbw2"}},
        edge(70.6, 1, "p5", true),
        edge(70.6, 1, "p12", true),
        edge(70.6, 1, "BGM2", false),
        edge(70.6, 1, "BGM3", true),
        captions(73.6, {{"c11", 3.9},
                        {"c12", 5.9},
                        {"c13", 5.9},
                        {"c14", 5.9},
                        {"c15", 5.9},
                        {"c16", 5.9},
                        {"c17", 5.9},
                        {"c18", 5.9},
                        {"c19", 4.9}}),
        {{123.7, 1, What::Clip, "a4", "oneEndingBG"}},
        edge(126.7, 1, "p3", false),
        edge(126.7, 1, "p7", false),
        edge(126.7, 1, "p12", false),
        {{126.7, 1, What::On, "p5"}},
        captions(126.7, {{"c20", 5.9}, {"c21", 5.9}, {"c22", 5.9}, {"c23", 5.9}, {"c24", 5.9}}),
        // s: picture and text of the ending screen in the same frame
        {{157.2, 1, What::Clip, "a5", "oneEndingPic"}, {157.2, 1, What::Clip, "a6", "oneEndingText"}},
        // u: the last step; the continue button comes one frame after it
        edge(159.2, 1, "ps", false),
        edge(159.2, 1, "button", true),
        {{200.0, 0, What::On, "button"}},
    });
    play(rows);
    EXPECT_EQ(traced("sound.play", "bombAC"), 1);
    EXPECT_EQ(traced("object.active", "\"name\":\"button\",\"active\":true"), 1);
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(EnterFinalBattleTest, MenuToggleNeedsTheZoneAndWatchStartsOnce) {
    tap("E");  // outside the zone
    EXPECT_FALSE(on("select"));
    enter();
    tap("E");
    EXPECT_TRUE(on("select"));
    tap("E");
    EXPECT_FALSE(on("select"));
    tap("E");
    EXPECT_TRUE(on("select"));
    tap("watch");
    started();
    EXPECT_FALSE(on("select"));
    play({{2.0, 0, What::Off, "p1"}});
    tap("watch");  // a second "watch" while it runs starts nothing
    tap("E");      // the menu still toggles (the state was left true by the first opening)
    EXPECT_FALSE(on("select"));
    play({{16.0, 0, What::On, "c2"}});
    EXPECT_EQ(traced("clip.play", "\"clip\":\"wbw\""), 1);
    EXPECT_EQ(traced("object.active", "\"name\":\"c1\",\"active\":true"), 1);
}

TEST_F(EnterFinalBattleTest, ExitLoadsFinalStory1AtOnceEvenWhileRunning) {
    tap("exit");  // no zone needed
    EXPECT_EQ(tracedAt(frame(), "scene.request", "\"name\":\"FinalStory1\""), 1);
    EXPECT_FALSE(on("UIP"));
}

TEST_F(EnterFinalBattleTest, ExitDuringTheCutsceneRequestsTheSkipScene) {
    watch();
    play({{30.0, 0, What::On, "c4"}});
    tap("exit");
    EXPECT_EQ(tracedAt(frame(), "scene.request", "\"name\":\"FinalStory1\""), 1);
}

TEST_F(EnterFinalBattleTest, PausingStopsTheWaits) {
    watch();
    play({{9.1, 0, What::On, "c1"}});
    world.engine().setTimeScale(0);
    world.frames(600);
    EXPECT_TRUE(on("c1"));
    EXPECT_FALSE(on("c2"));
    world.engine().setTimeScale(1);
    world.seconds(5.95);
    EXPECT_TRUE(on("c2"));
}

// A stage missing pieces: the sequence goes on and the steps that use them do nothing.
struct EnterFinalBattleGaps : StoryStage {};

TEST_F(EnterFinalBattleGaps, MissingActorAndUnsetCaptionLeaveTheRestOfTheSequence) {
    std::vector<Actor> some = kActors;
    some.erase(some.begin());  // no actor tagged "a1"
    stage("EnterFinalBattle", some);
    scene->destroy(*named("c5"));  // a caption that is gone
    world.frames(1);
    enter();
    tap("E");
    tap("watch");
    started();
    play(join({edge(1.1, 1, "p2", true), caption("c4", 29.3, 35.2), caption("c6", 41.1, 47.0),
               edge(159.2, 1, "button", true)}));
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
}  // namespace story_test
