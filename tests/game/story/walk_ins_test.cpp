// The walk-in sequences: each starts in the frame the player enters its zone.
#include "story_fixture.h"

namespace story_test {
namespace {

// A case builds its objects with stage(), calls walkIn() and then compares the run with a table of
// rows. The first two values of a row are seconds since the start and a number of frames added to
// that moment, so a pair with 0 and 1 pins a change to a single frame.
struct WalkIn : StoryStage {
    /// Walks the player into the zone: the routine starts in that frame.
    void walkIn() {
        // started() has to follow enter() directly: the times in the rows count from the frame in
        // which the routine starts.
        enter();
        started();
    }
};

TEST_F(WalkIn, F1SlideShowFreezesThePlayerForTheFlashes) {
    stage("F1SlideShow", {});
    walkIn();
    // The flashes take 0.2 s each: p1 from 0.1, p2 from 0.3, p3 from 0.5, then p4 from 0.7 to 5.7.
    // The controller is off from one frame after 0.1 s until one frame after 0.7 s, so the player
    // can walk again while p4 is still up.
    play(join({
        {{0.1, 0, What::Controller, "", "", true}, {0.1, 1, What::Controller, "", "", false}},
        edge(0.1, 1, "p1", true),
        edge(0.3, 1, "p1", false),
        edge(0.3, 1, "p2", true),
        edge(0.5, 1, "p2", false),
        edge(0.5, 1, "p3", true),
        edge(0.7, 0, "p4", true),
        {{0.7, 0, What::Controller, "", "", false}},
        edge(0.7, 1, "p3", false),
        {{0.7, 1, What::Controller, "", "", true}},
        edge(5.7, 0, "p4", false),
    }));
    leave();
    enter();  // leaving and coming back does not start it again
    world.seconds(3);
    // The trace covers the whole run, so one activation of p1 means that the second entry added
    // none. A restarted show would have switched p1 on again 0.1 s in, well within the three
    // seconds.
    EXPECT_EQ(traced("object.active", "\"name\":\"p1\",\"active\":true"), 1);
}

TEST_F(WalkIn, toPast2AfterDestroysMmOnEntryAndLoadsPast2After) {
    stage("toPast2After", {{"a5", {"wbw5"}}, {"Camera4", {"camera4"}}, {"a6", {"wb"}}});
    // These three must be off before the walk-in, or the rows that expect them to come on later
    // would prove nothing.
    for (const char* off : {"say", "load", "audioS"}) EXPECT_FALSE(on(off)) << off;
    walkIn();
    // mm goes in the entry frame itself, before the first wait of 0.1 s, so this is checked before
    // the player leaves.
    check({0, 0, What::Destroyed, "mm"});
    leave();  // a latch zone: walking out changes nothing
    // The waits between the steps are 0.1, 1, 2, 9 and 3 s, which gives 0.1, 1.1, 3.1, 12.1 and
    // 15.1. The scene row marked false shows that the load has not happened at 15.1 s itself but
    // one frame later, together with m1 and m2.
    play(join({
        {{0.1, 1, What::Clip, "a5", "wbw5"}},
        edge(1.1, 1, "p1", false),
        edge(1.1, 1, "audioS", true),
        edge(1.1, 1, "m3", false),
        {{1.1, 1, What::Particles, "muzzleflash"}},
        {{3.1, 1, What::Clip, "Camera4", "camera4"}},
        edge(3.1, 1, "say", true),
        {{12.1, 1, What::Clip, "a6", "wb"}},
        edge(12.1, 1, "load", true),
        {{15.1, 0, What::Scene, "Past2_After", "", false}, {15.1, 1, What::Scene, "Past2_After"}},
        edge(15.1, 1, "m1", true),
        edge(15.1, 1, "m2", true),
    }));
}

TEST_F(WalkIn, P2monsterTriggerSilenceThenRunSpeed15) {
    stage("P2monsterTrigger", {{"Camera2", {"P2AfterMonsterTrigger"}}, {"a5", {"wbw5"}}});
    EXPECT_TRUE(on("BGM1"));
    walkIn();
    // Leaving right after the start shows that the sequence runs to its end without the player in
    // the zone.
    leave();
    // Kept in a variable because the rows for the silent stretch are added below. The run speed
    // goes from 8 to 15 one frame after 16.1 s, and the row at 40 s checks that it stays there.
    std::vector<Row> rows = join({
        {{0.1, 1, What::Clip, "a5", "wbw5"}},
        edge(0.1, 1, "BGM1", false),
        edge(1.1, 1, "p1", false),
        edge(1.1, 1, "p2_5", true),
        edge(1.1, 1, "m1", false),
        {{3.1, 1, What::Clip, "Camera2", "P2AfterMonsterTrigger"}},
        {{8.1, 1, What::Sound, "", "boom"}},
        edge(8.1, 1, "mask1", true),
        caption("c3", 8.1, 11.1),
        caption("c4", 11.1, 13.1),
        {{13.1, 1, What::Clip, "a5", "wbw5"}},
        edge(14.1, 1, "p1", true),
        edge(14.1, 1, "p2", false),
        edge(14.1, 1, "p2_5", false),
        edge(14.1, 1, "m1", true),
        edge(14.1, 1, "t2", true),
        edge(14.1, 1, "BGM2", true),
        edge(16.1, 1, "mask1", false),
        edge(16.1, 1, "mask2", true),
        {{16.1, 0, What::RunSpeed, "", "", true, 8}, {16.1, 1, What::RunSpeed, "", "", true, 15}},
        {{40.0, 0, What::RunSpeed, "", "", true, 15}},
    });
    // no music object is on from one frame after 0.1 s until one frame after 14.1 s
    for (double t : {0.5, 5.0, 14.1})
        for (const char* m : {"BGM1", "BGM2", "BGM3"}) rows.push_back({t, 0, What::Off, m});
    play(rows);
}

TEST_F(WalkIn, P3A6MonsterTriggerKingThenRunSpeed15) {
    stage("P3A6_monsterTrigger", {{"a1", {"wbw"}}, {"king", {"kingUp"}}});
    walkIn();
    // Four captions of 5.5 s make 22 s, so from 5.1 s they last until 27.1 s. The a1 clip plays
    // again half a second later, at 27.6 s, and one second after that the objects and the run
    // speed change together.
    play(join({
        {{0.1, 1, What::Clip, "a1", "wbw"}},
        edge(1.1, 1, "p1", false),
        edge(1.1, 1, "p2", true),
        edge(1.1, 1, "mobile1", false),
        edge(1.1, 1, "t2", true),
        {{4.1, 1, What::Clip, "king", "kingUp"}},
        edge(4.1, 1, "p3", true),
        captions(5.1, {{"c3", 5.5}, {"c4", 5.5}, {"c5", 5.5}, {"c6", 5.5}}),
        {{27.6, 1, What::Clip, "a1", "wbw"}},
        edge(28.6, 1, "p1", true),
        edge(28.6, 1, "p3", false),
        edge(28.6, 1, "p4", true),
        edge(28.6, 1, "mobile1", true),
        edge(28.6, 1, "t3", true),
        edge(28.6, 1, "bgm1", false),
        edge(28.6, 1, "bgm2", true),
        {{28.6, 0, What::RunSpeed, "", "", true, 8}, {28.6, 1, What::RunSpeed, "", "", true, 15}},
    }));
}

TEST_F(WalkIn, toFinalLoadsFinalStory1WhateverThePlayerDoes) {
    stage("toFinal", {{"a1", {"toWhite"}}});
    walkIn();
    // The player is out of the zone before the first step at 0.01 s, yet the scene must still load
    // 5.5 s after that step, at 5.51 s.
    leave();
    play(join({
        {{0.01, 1, What::Clip, "a1", "toWhite"},
         {0.01, 1, What::Sound, "", "shootAC"},
         {0.01, 1, What::Controller, "", "", false}},
        edge(0.01, 1, "m1", false),
        edge(0.01, 1, "m3", false),
        {{5.51, 0, What::Scene, "FinalStory1", "", false}, {5.51, 1, What::Scene, "FinalStory1"}},
    }));
}

}  // namespace
}  // namespace story_test
