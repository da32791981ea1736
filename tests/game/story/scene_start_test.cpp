// The scene-start sequences: each starts on its scene's first frame, with no zone and no menu.
#include "story_fixture.h"

namespace story_test {
namespace {

// Plays the scene-start scripts headless and compares them with tables of times and expected
// states. begin() stages a script with its tagged actors and fixes frame 0 of its routine, so it
// has to run before play(), which counts its rows from that frame. Rows with a frame offset of 1
// belong to flagged steps, which act one frame after the routine reaches them. World time only
// moves forward, so a second play() in the same test may hold only rows from the current frame on.
struct SceneStart : StoryStage {
    /// Builds the script; its routine starts in the first frame.
    void begin(const std::string& type, const std::vector<Actor>& actors) {
        stage(type, actors);
        // stage() has just stepped the first frame, so the current frame is the one that ran step
        // 0. Stepping another frame in between would shift every row of the table.
        started();
    }
};

TEST_F(SceneStart, mainStarterHandsBackControlBeforeItsLastCaption) {
    begin("mainStarter", {{"a1", {"eyes"}}, {"Camera2", {"eye2"}}, {"a3", {"change"}}});
    for (const char* off : {"p1", "m1", "m2", "t2", "c1", "c4"}) EXPECT_FALSE(on(off)) << off;
    // At 60 frames a second 1.0 s is frame 60: the clip must not start there but in frame 61.
    // Likewise c4 shows in frame 2490, the switches at 41.5 s land in frame 2491, and c4 hides
    // only in frame 2850.
    play(join({
        {{1.0, 0, What::Clip, "a1", "eyes", false}, {1.0, 1, What::Clip, "a1", "eyes"}},
        caption("c1", 11.0, 16.0),
        caption("c2", 17.0, 22.0),
        {{22.0, 1, What::Clip, "Camera2", "eye2"}},
        caption("c3", 32.0, 37.0),
        {{39.0, 1, What::Clip, "a3", "change"}},
        caption("c4", 41.5, 47.5),
        edge(41.5, 1, "p1", true),
        edge(41.5, 1, "p2", false),
        edge(41.5, 1, "p3", false),
        edge(41.5, 1, "m1", true),
        edge(41.5, 1, "m2", true),
        edge(41.5, 1, "t1", false),
        edge(41.5, 1, "t2", true),
    }));
}

TEST_F(SceneStart, subtitlePanel16SpaceKeyAndClosingFade) {
    world.engine().setCursor(false, true);
    begin("subtitle", {{"blink", {"blink"}},
                       {"music", {"musicOut"}},
                       {"Tra", {"TheLastToTransparent"}},
                       {"7M", {"FadeOut_7M"}}});
    EXPECT_TRUE(on("Panel16")) << "covers the view from the first frame";
    EXPECT_FALSE(on("newCamera"));
    // The captions from 50.0 last 7+7+9+7+8+7+7 = 52 s, so they end at 102.0, where Panel_blur
    // hides and Panel15 shows. Changing one duration moves all later captions of its run.
    std::vector<Row> rows = join({
        {{3.0, 0, What::On, "Panel16"}, {3.0, 1, What::Played, "subtitle"}},
        edge(3.0, 1, "Panel16", false),
        captions(3.0, {{"Panel", 5.0},
                       {"Panel1", 6.0},
                       {"Panel2", 6.0},
                       {"Panel3", 6.0},
                       {"Panel4", 9.0},
                       {"Panel5", 6.0},
                       {"Panel6", 6.0}}),
        {{50.0, 1, What::Clip, "blink", "blink"}, {50.0, 1, What::Clip, "music", "musicOut"}},
        caption("Panel_blur", 50.0, 102.0),
        captions(50.0, {{"Panel8", 7.0},
                        {"Panel9", 7.0},
                        {"Panel10", 9.0},
                        {"Panel11", 7.0},
                        {"Panel12", 8.0},
                        {"Panel13", 7.0},
                        {"Panel14", 7.0}}),
        {{102.0, 1, What::Param, "animator", "surprise", true},
         {102.0, 1, What::Param, "animator", "sleep", false}},
        caption("Panel15", 102.0, 106.0),
        edge(106.0, 0, "Panel16", true),
        edge(110.0, 1, "oldCamera", false),
        edge(110.0, 1, "newCamera", true),
        {{111.0, 1, What::Clip, "Tra", "TheLastToTransparent"}, {111.0, 1, What::On, "Panel16"}},
        captions(112.0, {{"Panel17_1", 6.0}, {"Panel17", 6.0}, {"Panel18", 8.0}}),
        edge(133.0, 0, "Panel19", true),
    });
    play(rows);
    EXPECT_EQ(traced("animator.set", "\"param\":\"surprise\""), 1);
    // No key is pressed in this test, so reaching Panel19 must not start the fade by itself.
    EXPECT_EQ(traced("clip.play", "FadeOut_7M"), 0);
}

TEST_F(SceneStart, subtitleSpaceBeforeTheEndDoesNothingThenOnlyTheFirstPressFades) {
    world.engine().setCursor(false, true);
    begin("subtitle", {{"7M", {"FadeOut_7M"}}});
    play({{132.0, 0, What::Off, "Panel19"}});
    world.input().tapKey(engine::Key::Space);
    world.frames(1);
    EXPECT_EQ(traced("clip.play", "FadeOut_7M"), 0);
    EXPECT_FALSE(world.engine().cursorVisible);
    play({{133.0, 0, What::On, "Panel19"}});
    world.input().tapKey(engine::Key::Space);
    world.frames(1);
    // check() looks at the frame just stepped; the zero time and offset only feed the failure
    // text.
    check({0, 0, What::Clip, "7M", "FadeOut_7M"});
    check({0, 0, What::Cursor, ""});
    // 90 frames are 1.5 s, longer than the 1 s clip the fixture builds, so the next press comes
    // after the fade has ended and still must not restart it.
    world.frames(90);
    world.input().tapKey(engine::Key::Space);
    world.frames(1);
    EXPECT_EQ(traced("clip.play", "FadeOut_7M"), 1);
}

TEST_F(SceneStart, Lv1PlotCaptionsWithBlanksAndTheClosingFade) {
    begin("Lv1_Plot", {{"Tra", {"Lv1WhiteToBlack"}}, {"panelFoo", {"FadeOut_12"}}});
    play(join({
        caption("Panel", 1.0, 7.0),
        caption("Panel1", 8.0, 14.0),
        caption("Panel2", 15.0, 21.0),
        caption("Panel3", 22.0, 28.0),
        caption("Panel4", 29.0, 35.0),
        caption("Panel5", 36.0, 44.0),
        caption("Panel6", 45.0, 50.0),
        {{51.0, 1, What::Clip, "Tra", "Lv1WhiteToBlack"}},
        caption("Panel7", 53.0, 58.0),
        caption("Panel8", 59.0, 64.0),
        caption("Panel9", 65.0, 70.0),
        // Panel10 is never up before the closing fade
        edge(71.0, 1, "Panel10", true),
        {{71.0, 1, What::Clip, "panelFoo", "FadeOut_12"}},
    }));
    // The edge above looks only at frames 4260 and 4261; counting over the whole trace also rules
    // out a brief earlier showing.
    EXPECT_EQ(traced("object.active", "\"name\":\"Panel10\",\"active\":true"), 1);
}

TEST_F(SceneStart, CaptionPlayers) {
    begin("middleOnF3F2", {});
    // With no blanks, one caption hides in the very frame the next one shows: at 5.5 s both
    // changes fall in frame 330.
    play(join({caption("Panel", 0.5, 5.5), caption("Panel1", 5.5, 10.5), caption("Panel2", 10.5, 15.5)}));
}

TEST_F(SceneStart, P2AfterStarterCaptions) {
    begin("P2AfterStarter", {});
    play(join({caption("Panel1", 0.5, 6.0), caption("Panel2", 6.0, 11.5)}));
    world.seconds(5);
    EXPECT_EQ(traced("object.active", "\"active\":true"), 2) << "it runs once";
}

}  // namespace
}  // namespace story_test
