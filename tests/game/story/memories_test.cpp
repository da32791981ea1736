// The memory sequences with the select menu: girlAnim, boyAnim, beautyTrigger (its whole 298.7 s
// timeline), Past2Starter and P2AfterFinal.
#include "story_fixture.h"

namespace story_test {
namespace {

// Shared by the tests of all five sequences. It stages nothing itself: each test first calls
// stage() with its own class name and actors, and only then uses the helpers.
struct Memory : StoryStage {
    /// Opens the menu with "E" in the zone and chooses "watch".
    void watch() {
        // The panel is checked on both sides of the tap: up after "E", hidden once the routine has
        // started. started() has to follow the tap, as the row times count from there.
        // Past2Starter has its menu up from the start, so its tests tap "watch" themselves.
        enter();
        tap("E");
        EXPECT_TRUE(on("select"));
        tap("watch");
        started();
        EXPECT_FALSE(on("select"));
    }
};

// ---------------------------------------------------------------------------------------------------
// girlAnim
// ---------------------------------------------------------------------------------------------------
const std::vector<Actor> kGirlActors = {{"a1", {"a1"}}, {"a2", {"Lv1WhiteToBlack"}}};

// Samples the timeline instead of listing each caption. The lengths still tie its parts together:
// cc1 to cc4 start at 191.6 s and take 4 x 5.7 = 22.8 s, so they end at 214.4 s, one second before
// a2 plays "Lv1WhiteToBlack".
TEST_F(Memory, girlAnimEndsByLoadingPastWithC36Up) {
    stage("girlAnim", kGirlActors);
    watch();
    play(join({
        {{0.1, 1, What::Clip, "a1", "a1"}},
        edge(2.1, 1, "p1", false),
        edge(2.1, 1, "p2", true),
        edge(2.1, 1, "p4", true),
        edge(2.1, 1, "ps", true),
        edge(2.1, 1, "mobile1", false),
        edge(2.1, 1, "t1", true),
        edge(2.1, 1, "t2", false),
        caption("c1", 3.1, 8.8),
        {{51.1, 1, What::Param, "animator", "Idle", true}},
        caption("c16", 88.1, 93.8),
        edge(105.2, 1, "p2", false),
        edge(105.2, 1, "camera3", true),
        edge(105.2, 1, "littleMask", true),
        caption("c20", 110.9, 118.0),
        caption("c22", 118.0, 123.7),
        {{188.6, 1, What::Clip, "a1", "a1"}},
        edge(189.6, 1, "give", true),
        captions(191.6, {{"cc1", 5.7}, {"cc2", 5.7}, {"cc3", 5.7}, {"cc4", 5.7}}),
        {{215.4, 1, What::Clip, "a2", "Lv1WhiteToBlack"}},
        caption("c35", 237.5, 243.2),
        // k: c36 comes up in the frame that asks for "Past"
        edge(245.2, 1, "c36", true),
        {{245.2, 1, What::Scene, "Past"}},
        edge(245.2, 1, "ps", false),
        edge(245.2, 1, "mobile1", true),
    }));
}

TEST_F(Memory, girlAnimSkipShowsC36AndLoadsPastAtOnce) {
    stage("girlAnim", kGirlActors);
    tap("exit");
    // The skip ends as the full timeline does, with "Past" requested and c36 up, but right after
    // the tap. No routine was started, so the rows carry zero times and go to check() instead of
    // play().
    check({0, 0, What::Scene, "Past"});
    check({0, 0, What::On, "c36"});
}

// ---------------------------------------------------------------------------------------------------
// boyAnim
// ---------------------------------------------------------------------------------------------------
const std::vector<Actor> kBoyActors = {{"a1", {"a1"}}, {"a2", {"BW2"}}};

// Here the scene stays: p1 and mobile1 go off at 2.1 s and both return at 158.6 s, when the
// cutscene objects are put away.
TEST_F(Memory, boyAnimTimelineEndsWithPlayResumed) {
    stage("boyAnim", kBoyActors);
    watch();
    // The rows are not written in time order: the "back" steps stand before captions that start at
    // 3.6 s. Those last 5.0 s each, so c2 comes up at 8.6 s together with "back", and c3 at 13.6 s
    // together with "idle".
    play(join({
        {{0.1, 1, What::Clip, "a1", "a1"}},
        edge(2.1, 1, "p1", false),
        edge(2.1, 1, "p2", true),
        edge(2.1, 1, "ps", true),
        edge(2.1, 1, "t2", true),
        edge(2.1, 1, "mobile1", false),
        // "back" is set at 8.6 s and cleared at 13.6 s, in the frame that sets "idle"
        {{8.6, 1, What::Param, "animator", "back", true},
         {13.6, 1, What::Param, "animator", "idle", true},
         {13.6, 1, What::Param, "animator", "back", false}},
        captions(3.6, {{"c1", 5.0}, {"c2", 5.0}, {"c3", 5.0}}),
        edge(70.1, 1, "camera3", true),
        edge(70.1, 1, "ko1", true),
        edge(70.1, 1, "p2", false),
        captions(70.1, {{"c13", 6.0}, {"c14", 7.0}, {"c16", 6.0}}),
        edge(130.6, 1, "ko2", true),
        {{157.1, 1, What::Clip, "a2", "BW2"}},
        edge(158.6, 1, "p5", false),
        edge(158.6, 1, "mobile1", true),
        edge(158.6, 1, "p1", true),
        edge(158.6, 1, "camera3", false),
        edge(158.6, 1, "ko2", false),
        edge(158.6, 1, "p4", false),
        edge(158.6, 1, "p3", true),
        edge(158.6, 1, "t2", false),
        edge(158.6, 1, "t3", true),
        edge(158.6, 1, "ps", false),
    }));
    // c16 follows c14 directly, at 70.1 + 6.0 + 7.0 = 83.1 s. No row mentions c15, so the trace is
    // searched to make sure it was not shown.
    EXPECT_EQ(traced("object.active", "\"name\":\"c15\",\"active\":true"), 0);
}

// Exit sets the end state but does not stop the routine, so the steps still due run over it: p1 is
// up after the skip, goes off at 2.1 s and returns at 158.6 s. started() is called once, so the
// times of both play() calls count from the same start.
TEST_F(Memory, boyAnimSkippedEarlyStillRunsItsLaterSteps) {
    stage("boyAnim", kBoyActors);
    watch();
    play({{1.0, 0, What::On, "p1"}});
    tap("exit");  // the end state at once
    for (const char* up : {"p1", "p3", "t3", "mobile1"}) EXPECT_TRUE(on(up)) << up;
    for (const char* off : {"p5", "p2", "p4", "p6", "t1", "t2"}) EXPECT_FALSE(on(off)) << off;
    // the step c still runs and hides the gameplay stage object again
    play(join({edge(2.1, 1, "p1", false),
               {{8.6, 1, What::Param, "animator", "back", true}},
               edge(158.6, 1, "p1", true)}));
}

// ---------------------------------------------------------------------------------------------------
// beautyTrigger
// ---------------------------------------------------------------------------------------------------
const std::vector<Actor> kBeautyActors = {{"a1", {"wbw"}}, {"a2", {"wbw2"}}};

TEST_F(Memory, beautyTriggerWholeTimeline) {
    stage("beautyTrigger", kBeautyActors);
    for (const char* off :
         {"select", "p2", "p9", "PlayPause", "wait", "family", "t2", "e1", "e5", "m3", "m5", "BGM3"})
        EXPECT_FALSE(on(off)) << off;
    for (const char* up : {"m1", "m2", "m4", "t1", "BGM1", "BGM2", "talk", "p0", "p1", "bCube"})
        EXPECT_TRUE(on(up)) << up;
    watch();
    EXPECT_FALSE(on("talk"));
    // The twenty-four captions from 13.0 s take 17 x 5.9 + 7 x 6.7 = 147.2 s and end at 160.2 s,
    // exactly where a1 plays "wbw" again; a changed length there would break that match. caption
    // also serves for other objects that are up for a span, such as "wait", "family", p6 and p7.
    play(join({
        {{0.1, 1, What::Clip, "a1", "wbw"}},
        edge(2.1, 1, "m1", false),
        edge(2.1, 1, "m2", false),
        edge(2.1, 1, "PlayPause", true),
        edge(2.1, 1, "p1", false),
        edge(2.1, 1, "p2", true),
        edge(2.1, 1, "p3", true),
        edge(2.1, 1, "t1", false),
        edge(2.1, 1, "t2", true),
        caption("c1", 2.1, 8.0),
        caption("wait", 8.0, 12.0),
        edge(12.0, 1, "p2", false),
        edge(12.0, 1, "p3", false),
        edge(12.0, 1, "p4", true),
        edge(12.0, 1, "p5", true),
        captions(13.0, {{"c2", 5.9},  {"c3", 5.9},  {"c4", 5.9},  {"c5", 5.9},  {"c6", 5.9},  {"c7", 5.9},
                        {"c8", 5.9},  {"c9", 5.9},  {"c10", 5.9}, {"c11", 5.9}, {"c12", 5.9}, {"c13", 5.9},
                        {"c14", 6.7}, {"c15", 6.7}, {"c16", 6.7}, {"c17", 6.7}, {"c18", 6.7}, {"c19", 6.7},
                        {"c20", 5.9}, {"c21", 6.7}, {"c22", 5.9}, {"c23", 5.9}, {"c24", 5.9}, {"c25", 5.9}}),
        {{160.2, 1, What::Clip, "a1", "wbw"}},
        caption("family", 161.2, 176.8),
        caption("c26", 163.2, 169.1),
        caption("c27", 169.1, 175.8),
        {{175.8, 1, What::Clip, "a1", "wbw"}},
        captions(178.8, {{"c29", 5.3},
                         {"c30", 5.3},
                         {"c31", 6.7},
                         {"c32", 6.7},
                         {"c33", 6.7},
                         {"c34", 5.9},
                         {"c35", 6.7},
                         {"c36", 6.7}}),
        {{228.8, 1, What::Clip, "a1", "wbw"}},
        // p6 and p7 up from 230.3 s to 241.7 s while p4 is off
        edge(230.3, 0, "p4", false),
        caption("p6", 230.3, 241.7),
        caption("p7", 230.3, 241.7),
        edge(241.7, 0, "p4", true),
        caption("c38", 234.3, 240.2),
        {{240.2, 1, What::Clip, "a1", "wbw"}},
        captions(243.7, {{"c39", 5.9},
                         {"c40", 5.9},
                         {"c41", 5.9},
                         {"c42", 5.9},
                         {"c43", 5.9},
                         {"c44", 5.9},
                         {"c45", 5.9},
                         {"c46", 6.7}}),
        {{292.7, 1, What::Clip, "a2", "wbw2"}},
        // q: play resumes
        edge(295.7, 1, "p4", false),
        edge(295.7, 1, "p5", false),
        edge(295.7, 1, "p0", false),
        edge(295.7, 1, "bCube", false),
        edge(295.7, 1, "p8", true),
        edge(295.7, 1, "p9", true),
        edge(295.7, 1, "m1", true),
        edge(295.7, 1, "m3", true),
        edge(295.7, 1, "m4", false),
        edge(295.7, 1, "m5", true),
        edge(295.7, 1, "t2", false),
        edge(295.7, 1, "t3", true),
        edge(295.7, 1, "BGM1", false),
        edge(295.7, 1, "BGM2", false),
        edge(295.7, 1, "BGM3", true),
        edge(295.7, 1, "PlayPause", false),
        // s: the last step
        edge(298.7, 1, "e1", true),
        edge(298.7, 1, "e5", true),
        {{298.7, 0, What::Destroyed, "all", "", false}, {298.7, 1, What::Destroyed, "all"}},
    }));
    // Two more seconds run after the last row, so that a repeated destruction or a late error
    // would be in the trace before the totals are read. c37 is left out between c36 and c38 and
    // must not have been shown.
    world.seconds(2);
    EXPECT_EQ(traced("object.destroyed", "\"name\":\"all\""), 1);
    EXPECT_EQ(traced("object.active", "\"name\":\"c37\",\"active\":true"), 0);
    EXPECT_EQ(world.errors(), 0);
}

// Without the zone or "watch", exit has to reach at once what the timeline builds up at 295.7 and
// 298.7 s. This test covers e1 to e5, where the timeline looks at e1 and e5 alone.
TEST_F(Memory, beautyTriggerSkipPutsTheEndStateAtOnce) {
    stage("beautyTrigger", kBeautyActors);
    tap("exit");
    check({0, 0, What::Destroyed, "all"});
    for (const char* up : {"p8", "p9", "t3", "e1", "e2", "e3", "e4", "e5", "m3", "m5", "BGM3"})
        EXPECT_TRUE(on(up)) << up;
    for (const char* off : {"talk", "p0", "p1", "bCube", "t1", "t2", "m4", "BGM1", "BGM2"})
        EXPECT_FALSE(on(off)) << off;
    tap("exit");  // again: `all` is gone already
    // The total covers both taps: the first destroyed the object, and the second must add no
    // further line.
    EXPECT_EQ(traced("object.destroyed", "\"name\":\"all\""), 1);
}

// ---------------------------------------------------------------------------------------------------
// Past2Starter
// ---------------------------------------------------------------------------------------------------
const std::vector<Actor> kPast2Actors = {{"Camera2", {"around"}}, {"a5", {"wbw5"}}, {"a2", {"wbw2"}}};

// Control is back at 193.5 s, when p1 returns and ps goes off, but the routine is not over: c24
// starts a second later and c25 ends at 204.5 s. Before that, cc1 to cc3 take 17.5 s from 151.5 s
// and end at 169.0 s, where a5 plays "wbw5" for the second time.
TEST_F(Memory, Past2StarterMenuAtStartAndControlBackAt193_5) {
    stage("Past2Starter", kPast2Actors);
    EXPECT_TRUE(on("select"));
    tap("watch");  // no zone, no "E"
    started();
    EXPECT_FALSE(on("select"));
    play(join({
        {{1.5, 1, What::Clip, "Camera2", "around"}},
        {{11.5, 1, What::Clip, "a5", "wbw5"}},
        edge(12.5, 1, "p4", true),
        edge(12.5, 1, "p2", false),
        edge(12.5, 1, "p3", true),
        edge(12.5, 1, "ps", true),
        caption("c1", 13.0, 18.5),
        caption("c23", 145.0, 150.5),
        captions(151.5, {{"cc1", 5.5}, {"cc2", 5.5}, {"cc3", 6.5}}),
        {{169.0, 1, What::Clip, "a5", "wbw5"}},
        edge(170.0, 1, "p4", false),
        edge(170.0, 1, "p3", false),
        edge(170.0, 1, "p5", true),
        edge(170.0, 1, "p7", true),
        {{190.5, 1, What::Clip, "a2", "wbw2"}},
        edge(193.5, 1, "p1", true),
        edge(193.5, 1, "p5", false),
        edge(193.5, 1, "mobile1", true),
        edge(193.5, 1, "ps", false),
        edge(193.5, 1, "t2", true),
        // the last captions follow while the player moves
        caption("c24", 194.5, 199.5),
        caption("c25", 199.5, 204.5),
    }));
}

// The first half skips before any routine runs and checks the end state. The second starts the
// routine on top of it: p3, just seen off, comes up at 12.5 s, and ps goes off at 193.5 s as in an
// unskipped run.
TEST_F(Memory, Past2StarterSkipAtStartAndDuringTheCutscene) {
    stage("Past2Starter", kPast2Actors);
    tap("exit");
    for (const char* up : {"p1", "t2", "mobile1", "mobile2"}) EXPECT_TRUE(on(up)) << up;
    for (const char* off : {"select", "p2", "p3", "p4", "t1"}) EXPECT_FALSE(on(off)) << off;
    tap("watch");  // still offered by the buttons: the routine runs over the end state
    started();
    play(join({edge(12.5, 1, "p3", true), edge(193.5, 1, "ps", false)}));
}

// ---------------------------------------------------------------------------------------------------
// P2AfterFinal
// ---------------------------------------------------------------------------------------------------
const std::vector<Actor> kP2FinalActors = {{"a10", {"wbw10"}}, {"a11", {"wbw11"}}};

TEST_F(Memory, P2AfterFinalControlBackAt106_2AndAllDestroyedOnce) {
    stage("P2AfterFinal", kP2FinalActors);
    watch();
    // p11 comes up with c20 at 86.1 s but outlasts it, going off only at 106.2 s. t4 has a plain
    // On row instead of an edge, so it only has to be up by then. The two Destroyed rows pin the
    // moment to a single frame: "all" still exists at 107.4 s and is gone one frame later.
    play(join({
        {{0.2, 1, What::Clip, "a10", "wbw10"}},
        edge(1.4, 1, "p1", false),
        edge(1.4, 1, "p2", true),
        edge(1.4, 1, "mobile1", false),
        edge(1.4, 1, "t1", false),
        edge(1.4, 1, "t2", false),
        edge(1.4, 1, "ps", true),
        captions(3.4, {{"c6", 5.9}, {"c7", 5.9}, {"c8", 6.5}, {"c9", 5.9}, {"c10", 3.0}, {"c11", 6.5}}),
        edge(86.1, 1, "p11", true),
        caption("c20", 86.1, 92.0),
        {{105.0, 1, What::Clip, "a11", "wbw11"}},
        edge(106.2, 1, "p3", false),
        edge(106.2, 1, "p5", true),
        edge(106.2, 1, "p9", true),
        edge(106.2, 1, "p11", false),
        edge(106.2, 1, "p19", true),
        edge(106.2, 1, "mobile1", true),
        edge(106.2, 1, "t3", false),
        {{106.2, 1, What::On, "t4"}},
        edge(106.2, 1, "ps", false),
        {{106.2, 1, What::Param, "animator", "scary", true}},
        {{107.4, 0, What::Destroyed, "all", "", false}, {107.4, 1, What::Destroyed, "all"}},
    }));
    // Runs on past the last row, so that a second destruction would be counted too.
    world.seconds(2);
    EXPECT_EQ(traced("object.destroyed", "\"name\":\"all\""), 1);
}

// Unlike the watched run, whose rows hold no scene request, the skip asks for another scene right
// after the tap. It still sets the end state in this one, with t4 up and t1 off.
TEST_F(Memory, P2AfterFinalSkipLoadsPast2After2) {
    stage("P2AfterFinal", kP2FinalActors);
    tap("exit");
    check({0, 0, What::Scene, "Past2_After2"});
    check({0, 0, What::On, "t4"});
    check({0, 0, What::Off, "t1"});
}

}  // namespace
}  // namespace story_test
