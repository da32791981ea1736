// The second floor's cold store, the wing off the corridor opposite the police post: walked in, each of
// its scares in turn (the threshold, the drawers, the cold light, the body from the hatch, the wet coat,
// the specimen jar, the sweet tin that needs E, the breathing, the empty drawer, the drowned figure), and
// walked out again through the chill the wing's end leaves behind, which the thaw by the door removes, so
// the view is back at the floor's own levels. The floor's script still reaches the basement door.

#include <string>

#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

// Forty seconds of recorded input are played. The list of loaded scenes must match in full, so a
// death that loads Floor2 again adds an entry and fails the test, even if Past2 is reached later.
TEST(ColdStoreScript, TheFloorsScriptStillReachesTheBasementDoorWithNoErrorLine) {
    const Lines trace = levels_fixture::playScript("Floor2", "Floor2.input", 40);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), (Lines{"Floor2", "Past2"}));
    EXPECT_TRUE(levels_fixture::errorLines(trace).empty());
}

// Shared base for the wing tests and, through inheritance, for the ossuary and the day room. The
// tests move the player along x with at() and read the objects, the camera levels and the trace
// after each move.
struct ColdStore : levels_fixture::LevelWorld {
    void SetUp() override { start("Floor2"); }
    // False both for an object that is switched off, itself or through a parent, and for an id
    // that is not found. A mistyped id therefore passes every EXPECT_FALSE(on(...)); use gone()
    // where removal is what matters.
    bool on(const std::string& id) {
        engine::GameObject* o = byId(id);
        return o && o->activeInHierarchy();
    }
    // Also true for an id that was never in the scene, so a check for removal means something only
    // after on() has been true for the same id.
    bool gone(const std::string& id) { return byId(id) == nullptr; }
    // Height stays 1 and z defaults to 15, the line along which the wing is walked. Callers check
    // zone effects right after the call, so they count on teleport having let the entry take
    // effect.
    void at(float x, float z = 15) { teleport({x, 1, z}); }
    // Needs "cam" and its MotionBlur to exist, as both pointers are used directly; vignette()
    // needs the same of its own component.
    float blur() { return byId("cam")->getComponent<engine::render::MotionBlur>()->blurAmount; }
    float vignette() { return byId("cam")->getComponent<engine::render::Vignette>()->intensity; }
    // Compares with float rounding tolerance only, so the expected pairs must be the exact levels
    // the effects set. A mismatch does not end the test, and `where` tells the many calls apart.
    void expectView(float b, float v, const char* where) {
        EXPECT_FLOAT_EQ(blur(), b) << where;
        EXPECT_FLOAT_EQ(vignette(), v) << where;
    }
    // Index of the next trace line to be written. Passed to traced() as its start, it keeps events
    // from before this moment out of the search.
    std::size_t mark() const { return world.trace().size(); }
};

TEST_F(ColdStore, ItsThresholdDrawersAndColdLightAreRevealedAsThePlayerWalksIn) {
    for (const char* id : {"drawers", "coldLight", "coldCaption", "blood2", "drowned", "chill", "thawZone"})
        EXPECT_FALSE(on(id)) << id << " is hidden until the player comes";
    const std::size_t from = mark();
    at(2.6);
    EXPECT_TRUE(traced(R"("ev":"trigger.enter","trigger":"ColdStoreThreshold","other":"Player")", from));
    EXPECT_FALSE(on("drawers")) << "the threshold itself does nothing";
    at(3.6);
    EXPECT_TRUE(on("drawers")) << "the drawers stand along the wall";
    at(4.4);
    EXPECT_TRUE(on("coldLight"));
    EXPECT_TRUE(on("coldCaption"));
    // Brackets the removal: the caption is still there after 5.9 s and gone 0.1 s later, so a
    // delay off by more than about a tenth of a second fails.
    world.seconds(5.9);
    EXPECT_FALSE(gone("coldCaption"));
    world.seconds(0.1);
    EXPECT_TRUE(gone("coldCaption")) << "the caption is removed 6 s after the first entry";
    // Stepping back and in again makes a second entry once the caption no longer exists; the error
    // count below shows that the zone copes without it.
    at(3.6);
    at(4.4);
    EXPECT_TRUE(on("coldLight")) << "after the caption is gone the light still answers, with nothing else";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(ColdStore, TheBodyDropsFromTheHatchAndTheWetCoatSwimsTheView) {
    std::size_t from = mark();
    at(5.2);
    world.seconds(0.15);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"ColdStoreBody","clip":"zombieDrop2")", from));
    EXPECT_TRUE(traced(R"("ev":"sound.play","object":"ColdStoreBodyDrop")", from));
    EXPECT_FALSE(on("bodyCaption"));
    world.seconds(1.0);
    EXPECT_TRUE(on("blood2"));
    EXPECT_TRUE(on("bodyCaption"));
    // The waits add up to 0.15 + 1.0 + 5.1 = 6.25 s, so the caption must have come before 1.15 s
    // and gone before 6.25 s, while the blood stays.
    world.seconds(5.1);
    EXPECT_FALSE(on("bodyCaption")) << "6.1 s after the entry";
    EXPECT_TRUE(on("blood2"));

    // Taken before the coat is reached, this pair is the baseline that stepping back must restore.
    expectView(0.1f, 0.001f, "outside the coat's sphere");
    at(6.6);
    EXPECT_TRUE(on("uniformCaption"));
    EXPECT_TRUE(on("uniformOverlay"));
    expectView(0.8f, 0.603f, "by the wet coat");
    at(5.2);
    EXPECT_FALSE(on("uniformOverlay"));
    expectView(0.1f, 0.001f, "stepped back from the coat");
    from = mark();
    at(5.2);
    EXPECT_FALSE(traced(R"("clip":"zombieDrop2")", from)) << "the body falls once";
}

TEST_F(ColdStore, TheJarFallsOnEntryAndTheTinOnlyWhenThePlayerPressesE) {
    // Checked first so that finding the draught off after the fall proves a change.
    EXPECT_TRUE(on("draught")) << "the draught blows until the jar falls";
    std::size_t from = mark();
    at(8.6);
    world.seconds(0.1);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"SpecimenJar","clip":"candy2")", from));
    EXPECT_FALSE(on("sweets2"));
    world.seconds(0.5);
    EXPECT_TRUE(on("sweets2"));
    EXPECT_TRUE(on("jarCaption"));
    EXPECT_FALSE(on("draught"));
    // 0.1 + 0.5 + 5.5 = 6.1 s of waiting, just past the caption's end.
    world.seconds(5.5);
    EXPECT_FALSE(on("jarCaption")) << "6.01 s after the entry";

    from = mark();
    // The two frames use up the press before the player reaches the tin. Otherwise it could still
    // count inside the volume and spoil the check that standing there does nothing.
    world.input().tapButton("E");  // outside the tin's volume: nothing
    world.frames(2);
    at(10, 14.2);
    EXPECT_TRUE(on("tinHint"));
    world.seconds(1.0);
    EXPECT_FALSE(on("tinCaption")) << "standing by the tin without E does nothing";
    world.input().tapButton("E");
    world.frames(2);
    EXPECT_TRUE(on("tinCaption"));
    at(8.6);  // walking away does not stop it
    // 5.6 s brings the change to the second caption, and the next 5.6 s make 11.2 s, just past
    // that caption's end at 11.01 s.
    world.seconds(5.6);
    EXPECT_FALSE(on("tinCaption"));
    EXPECT_TRUE(on("tinCaption2"));
    EXPECT_TRUE(on("sweets3"));
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"CandyTin","clip":"candy3")", from));
    world.seconds(5.6);
    EXPECT_FALSE(on("tinCaption2")) << "11.01 s after the press";
}

TEST_F(ColdStore, TheBreathingTheEmptyDrawerAndTheDrownedFigureThenTheChillLeftForTheWayBack) {
    EXPECT_FALSE(on("achZone")) << "the breathing starts past the coat";
    std::size_t from = mark();
    at(9.6);
    EXPECT_TRUE(on("achZone"));
    at(11.0);
    EXPECT_TRUE(on("breathCaption"));
    EXPECT_TRUE(on("breathOverlay"));
    expectView(0.8f, 0.603f, "in the breathing");
    // A sound started once on entry would leave a single line in the trace; three frames with a
    // restart in each leave at least three. The loop adds each match as 1.
    world.frames(3);
    int plays = 0;
    for (std::size_t i = from; i < world.trace().size(); ++i)
        plays +=
            world.trace()[i].find(R"("ev":"sound.play","object":"ColdStoreBreath")") != std::string::npos;
    EXPECT_GE(plays, 3) << "the breathing restarts every frame the player stays in it";
    at(12.4);
    EXPECT_FALSE(on("breathOverlay"));
    EXPECT_TRUE(traced(R"("ev":"sound.stop","object":"ColdStoreBreath")", from));
    EXPECT_TRUE(on("goneCaption"));
    at(13.0);
    EXPECT_TRUE(on("drowned"));
    EXPECT_TRUE(traced(R"("ev":"fog","enabled":true,"r":0,"g":0,"b":1,"density":0.01)", from));
    world.seconds(6.0);
    EXPECT_TRUE(gone("goneCaption"));

    at(13.6);
    EXPECT_TRUE(on("chill")) << "the wing's end leaves a chill on the way back";
    EXPECT_TRUE(on("thawZone"));
    expectView(0.5f, 0.3f, "the chill's outside levels");
    // The chill was off on the way in and appears only at x = 13.6, so this spot on the way back
    // has levels it did not have before.
    at(7.8);
    expectView(1.0f, 0.7f, "in the chill");
    // Leaving the chill gives its own outside levels, 0.5 and 0.3, not the floor's 0.1 and 0.001.
    // Without the thaw the player would carry them out into the corridor.
    at(5.2);
    expectView(0.5f, 0.3f, "past the chill");
    at(3.1);
    world.frames(1);
    EXPECT_TRUE(gone("chill")) << "the thaw by the door removes the chill";
    expectView(0.1f, 0.001f, "back at the floor's own levels");
    at(0);
    expectView(0.1f, 0.001f, "in the corridor");
    EXPECT_FALSE(on("wingEffects")) << "the wing's spheres rest while the player is out of it";
    // The radio uses the same levels as the wet coat, which shows that removing the chill and
    // resting the wing's spheres leaves the floor's other effects working.
    teleport({-6.2f, 1, 19.8f});
    expectView(0.8f, 0.603f, "the radio still swims the view after the wing");
    EXPECT_EQ(world.errors(), 0);
}

// The ossuary behind the cold store's end: its threshold reveals everything in it at once, the keeper that
// kills on contact and the skull that rolls off its altar for the door. The gap at its doorway keeps the dead
// in.
struct Ossuary : ColdStore {
    /// Strafes right (along the wing, toward the ossuary) or left for `seconds`; the player's x after.
    float strafe(float dir, double seconds) {
        // Moves by held input instead of a teleport, so the player really crosses the gap. The
        // axis is set back to 0 and given one frame, or later waits would keep walking.
        world.input().setAxis("Horizontal", dir);
        world.seconds(seconds);
        world.input().setAxis("Horizontal", 0);
        world.frames(1);
        return byId("player")->transform().position().x;
    }
};

// Four rows of six ids, the twenty-four in the test's name. All must be off before the threshold
// and on after it, so an object added to the reveal belongs here too.
const char* const kRevealed[] = {"keeper",  "skull",   "skull1",  "skull2",  "skull3",   "skull4",
                                 "skull5",  "skull6",  "skull7",  "skull8",  "skull9",   "skull10",
                                 "skull11", "skull12", "skull13", "skull14", "ossHeart", "ossExit",
                                 "candle1", "candle2", "candle3", "candle4", "bones1",   "bones2"};

TEST_F(Ossuary, ItsThresholdRevealsAllTwentyFourAndTheSkullRollsOffTheAltarForItsNiche) {
    for (const char* id : kRevealed) EXPECT_FALSE(on(id)) << id;
    at(13.2);
    EXPECT_GT(strafe(1, 1.0), 14.8f) << "the player steps across the gap";
    for (const char* id : kRevealed) EXPECT_TRUE(on(id)) << id;
    // Read before the player goes back over the altar's side, as the start from which the skull
    // must roll more than 0.8 toward lower x.
    const float skullFrom = byId("skull")->transform().position().x;
    EXPECT_LT(strafe(-1, 1.5), 14.f) << "and back out before the keeper comes";
    world.seconds(1.0);
    EXPECT_LT(byId("skull")->transform().position().x, skullFrom - 0.8f)
        << "the altar's touch sends the skull toward its niche";
    EXPECT_GT(byId("skull")->transform().position().z, 15.5f);
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Ossuary, ThePlayerWhoStepsBackAcrossTheGapEscapesTheKeeper) {
    at(13.2);
    strafe(1, 1.0);
    ASSERT_TRUE(on("keeper"));
    strafe(-1, 1.2);
    // With the 1.2 s of strafing this is over 9 s, well past the 5 s at which a catch would have
    // started the death fade, so its absence means an escape.
    world.seconds(8.0);
    EXPECT_GT(byId("keeper")->transform().position().x, 14.f) << "the keeper stays behind the gap";
    EXPECT_TRUE(on("cam")) << "no kill";
    EXPECT_FALSE(on("ossuaryOver"));
    EXPECT_FALSE(traced(R"("clip":"FadeOut_basementD")"));
    EXPECT_EQ(world.scene().name(), "Floor2");
}

TEST_F(Ossuary, TheKeepersTouchTakesTheViewShowsTheDeathAndItsFadeStartsTheFloorAgain) {
    at(13.2);
    strafe(1, 1.0);
    const std::size_t from = mark();
    // Ends on the frame the view is taken. The limit of 600 frames turns a keeper that never
    // arrives into a failed assertion, not an endless loop.
    for (int i = 0; i < 600 && on("cam"); ++i) world.frames(1);
    ASSERT_FALSE(on("cam")) << "the keeper reaches a player who stays";
    EXPECT_TRUE(on("keeperCam"));
    // One frame is enough because the death step's delay counts from the keeper's first run, not
    // from the touch, and has already passed when it reaches the player.
    world.frames(1);
    EXPECT_TRUE(on("ossuaryOver")) << "its death step is due 2 s after the keeper first ran";
    const std::string fade = R"("ev":"clip.play","object":"DeathFadePanel","clip":"FadeOut_basementD")";
    // Stops on the frame the fade starts, which lets the next check show that the floor is not
    // loaded again until the fade has played.
    for (int i = 0; i < 300 && !traced(fade, from); ++i) world.frames(1);
    EXPECT_TRUE(traced(fade, from)) << "5 s after the keeper first ran";
    EXPECT_FALSE(traced(R"("ev":"scene.loaded")", from));
    world.seconds(1.2);
    EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"Floor2")", from)) << "the floor starts again";
    EXPECT_FALSE(on("keeper"));
    EXPECT_FALSE(on("ossuaryOver"));
    EXPECT_EQ(world.errors(), 0);
}

// The first floor's day room, off the hall on the right: sitting down by the woman in the chair takes the
// view away for her story, one caption at a time; then the view turns round to what stood behind the
// chair, it screams, and the fade leads on to the fifth floor's old wing, the finale.
struct DayRoom : ColdStore {
    // Replaces the base SetUp, so only Floor1_New is started while the helpers stay available.
    void SetUp() override { start("Floor1_New"); }
};

// A moment to look at and the one panel that must be up then; it is not the time at which the
// panel appears.
struct CaptionAt {
    double at;  // seconds after the player sat down
    const char* shown;
};
// Times must rise, since the test only waits forward from one to the next.
const CaptionAt kStory[] = {{3.5, "dayPanel1"}, {10.5, "dayPanel2"}, {18, "dayPanel3"},
                            {25, "dayPanel4"},  {32.5, "dayPanel5"}, {39.5, "dayPanel5_5"},
                            {51, "dayPanel6"},  {63, "dayPanel6_5"}, {70.5, "dayPanel7"},
                            {80, "dayPanel8"},  {89.5, "dayPanel9"}};
// Every panel in the story, so each check also proves the other ten are off. A new panel needs an
// entry in both lists.
const char* const kPanels[] = {"dayPanel1", "dayPanel2",   "dayPanel3", "dayPanel4",
                               "dayPanel5", "dayPanel5_5", "dayPanel6", "dayPanel6_5",
                               "dayPanel7", "dayPanel8",   "dayPanel9"};

TEST_F(DayRoom, TheWomansStoryThenTheLookBackAtWhatStoodBehindAndTheFadeToTheFinale) {
    EXPECT_FALSE(on("dayCam"));
    EXPECT_FALSE(on("yeller"));
    EXPECT_FALSE(on("stander"));
    for (const char* id : kPanels) EXPECT_FALSE(on(id)) << id;
    teleport({9.0f, 1, 17});
    const double sat = world.time();
    const std::size_t from = mark();
    EXPECT_FALSE(on("player")) << "the player sits down";
    EXPECT_TRUE(on("dayCam"));
    for (const CaptionAt& c : kStory) {
        // Waits only for what is left until the absolute time, for example 10.5 - 3.5 = 7 s for
        // the second panel, so frame rounding does not build up over the 90 s.
        world.seconds(c.at - (world.time() - sat));
        for (const char* id : kPanels)
            EXPECT_EQ(on(id), std::string(id) == c.shown) << id << " at " << c.at << " s";
    }
    EXPECT_FALSE(on("sitter"));
    EXPECT_TRUE(on("stander")) << "she stood up at 67.1 s";
    world.seconds(92.9 - (world.time() - sat));
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"LookBackRig","clip":"turnBack")", from));
    EXPECT_FALSE(on("yeller"));
    // Half a second after the previous check, which places the thing's appearance between 92.9 and
    // 93.4 s, after the view has begun to turn.
    world.seconds(93.4 - (world.time() - sat));
    EXPECT_TRUE(on("yeller"));
    EXPECT_TRUE(traced(R"("ev":"animator.state","object":"WardFiveThing","state":"yell")", from));
    EXPECT_FALSE(traced(R"("clip":"FadeOut_67")", from));
    world.seconds(98.3 - (world.time() - sat));
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"FinaleFadePanel","clip":"FadeOut_67")", from));
    expectView(1.1f, 0.703f, "the strong blur with the fade");
    world.seconds(1.2);
    EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"FinalStory1")", from)) << "on to the finale";
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
