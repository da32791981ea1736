// The finale (FinalStory1) played through: its input script walks the old wing's corridor to Ward
// Five, watches the final story and leaves the ending screen for the title; in process, what the
// script does not take: the story offered only at the ward's door, Leave starting the finale again,
// the ward's threshold holding the player out of the stage, and the ending's other button.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "levels_fixture.h"

namespace {

using namespace levels_fixture;

/// Index of the first line at or after `from` that holds `fragment`, or trace.size().
std::size_t findFrom(const Lines& trace, const std::string& fragment, std::size_t from = 0) {
    while (from < trace.size() && trace[from].find(fragment) == std::string::npos) ++from;
    // A missing fragment gives trace.size(), which is not a valid index, so callers compare the
    // result with trace.size() before using it. A `from` already at the end gives the same answer
    // without reading a line.
    return from;
}

/// The frame number of a trace line.
long frameOf(const std::string& line) {
    // The 8 is the length of the key `"frame":` with its quotes and colon, so parsing starts at
    // the first digit, and stol stops at the first character after the number. The line must hold
    // that key.
    return std::stol(line.substr(line.find("\"frame\":") + 8));
}

TEST(LevelEScripts, TheFinaleWalksToWardFiveWatchesItsStoryAndItsEndingLeadsToTheTitle) {
    // The 170 s have to cover the walk, the story, which takes over 159 s by the state table in
    // the last test, and the click on the ending screen.
    const Lines trace = playScript("FinalStory1", "FinalStory1.input", 170);
    // The starting scene counts as a load too, so a restart on the way would add a third entry and
    // fail here.
    EXPECT_EQ(loadedScenes(trace), (Lines{"FinalStory1", "MainTitle_Hospital"}));
    // Other lines may stand between these, so the list fixes the order of events but not their
    // times; the last test checks times.
    expectInOrder(trace,
                  {
                      R"("ev":"object.active","name":"ArrivalCaption","active":true)",
                      R"("ev":"object.active","name":"HummingCaption","active":true)",
                      R"("ev":"camera.effects","camera":"FirstPersonCharacter","blur":0.6)",
                      R"("ev":"object.active","name":"RibbonOnTheHandle","active":true)",
                      R"("ev":"object.active","name":"SelectMenu","active":true)",
                      R"("ev":"input","verb":"click","arg":"watchButton")",
                      R"("ev":"object.active","name":"DoorHint","active":false)",
                      R"("ev":"story.start","object":"WardFiveDoorZone")",
                      R"("ev":"clip.play","object":"Blink","clip":"wbw")",
                      R"("ev":"object.active","name":"Player","active":false)",
                      R"("ev":"camera.view","camera":"StageCamera")",
                      R"("ev":"clip.play","object":"HeroRig","clip":"a1")",
                      R"("ev":"object.active","name":"c1","active":true)",
                      R"("ev":"object.active","name":"TheThing","active":true)",
                      R"("ev":"sound.play","object":"WardFiveDoorZone","clip":"finalBoom","oneShot":true)",
                      R"("ev":"object.active","name":"BGM2","active":true)",
                      R"("ev":"object.active","name":"YingHua","active":true)",
                      R"("ev":"clip.play","object":"HeroRig","clip":"a3")",
                      R"("ev":"clip.play","object":"WhiteFlash","clip":"wbw2")",
                      R"("ev":"object.active","name":"Dawn","active":true)",
                      R"("ev":"object.active","name":"BGM3","active":true)",
                      R"("ev":"clip.play","object":"EndingBackground","clip":"oneEndingBG")",
                      R"("ev":"object.active","name":"TheThing","active":false)",
                      R"("ev":"object.active","name":"c24","active":true)",
                      R"("ev":"clip.play","object":"EndingText","clip":"oneEndingText")",
                      R"("ev":"story.end","object":"WardFiveDoorZone")",
                      R"("ev":"object.active","name":"EndingButtons","active":true)",
                      R"("ev":"ui.click","id":"toTitleEnd")",
                      R"("ev":"scene.request","name":"MainTitle_Hospital")",
                  });
    // The ending's buttons come up once, on the story's last step and not before.
    const std::size_t buttons = findFrom(trace, R"("name":"EndingButtons","active":true)");
    // The assertion also guards the indexing of trace[buttons] further down.
    ASSERT_LT(buttons, trace.size());
    EXPECT_EQ(findFrom(trace, R"("name":"EndingButtons","active":true)", buttons + 1), trace.size());
    const std::size_t end = findFrom(trace, R"("story.end","object":"WardFiveDoorZone")");
    ASSERT_LT(end, trace.size());
    // story.end is logged first and the buttons come on in the very next frame, so the gap is
    // exactly one.
    EXPECT_EQ(frameOf(trace[buttons]), frameOf(trace[end]) + 1);
    EXPECT_EQ(errorLines(trace), Lines{});
}

struct LevelE : LevelWorld {
    // This start() hides the base's start(scene), so the base version has to be named in full.
    void start() { LevelWorld::start("FinalStory1"); }
};

TEST_F(LevelE, TheStoryIsOfferedOnlyAtWardFivesDoorAndLeaveStartsTheFinaleAgain) {
    start();
    // byId and teleport work with ids from the scene file, such as "player", while trace lines
    // carry object names, such as "Player".
    teleport({0, 1, 8});
    tap("E");
    EXPECT_FALSE(byId("select")->activeSelf()) << "E away from the door offers nothing";
    EXPECT_EQ(world.scene().name(), "FinalStory1") << "nor goes back to the title";

    teleport({0, 1, 15});
    tap("E");
    EXPECT_TRUE(byId("select")->activeSelf());
    tap("E");
    EXPECT_FALSE(byId("select")->activeSelf()) << "a second E puts the menu away";
    // The second E closed the menu, so a third opens it again for Leave to act on.
    tap("E");
    ASSERT_TRUE(byId("select")->activeSelf());

    // start() has already loaded this same scene, so only lines from here on can prove a second
    // load.
    const std::size_t from = world.trace().size();
    tap("exit");
    EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"FinalStory1")", from)) << "the finale starts again";
    EXPECT_FALSE(traced(R"("ev":"story.start","object":"WardFiveDoorZone")", from));
    // The player stood at z 15 before Leave, so a z near 1.5 shows the position was reset. Objects
    // are looked up afresh by id because the reload replaces the earlier ones.
    EXPECT_NEAR(byId("player")->transform().position().z, 1.5f, 0.2f) << "back where the player arrives";
    EXPECT_FALSE(byId("select")->activeSelf());
    EXPECT_TRUE(byId("doorHint")->activeSelf());
    EXPECT_FALSE(byId("ribbon")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(LevelE, WardFivesThresholdHoldsThePlayerInTheCorridor) {
    start();
    const float z = walkFor({0, 1, 14.5f}, 2);
    EXPECT_LT(z, 16.f) << "the ward is the story's stage";
    // Without this lower bound the test would also pass if the player never moved from z 14.5.
    EXPECT_GT(z, 15.f) << "the walk reached the doorway";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(LevelE, TheStoryChangesTheWardAndItsEndingsChaptersButtonOpensTheChapterMenu) {
    start();
    teleport({0, 1, 15});
    tap("E");
    world.input().click("watchButton");
    world.frames(2);  // the click's "watch" goes down in the next frame; the story starts there
    // Read after both frames, so the times in the table count from just after the story's start.
    const double watched = world.time();
    ASSERT_TRUE(traced(R"("ev":"story.start","object":"WardFiveDoorZone")"));

    // (seconds after watch, object, whether it is on then)
    struct State {
        double at;
        const char* id;
        bool on;
    };
    // Rows must stay in ascending time, since the world only steps forward. Pairs bracket a
    // change: "thing" is off at 22 s and on at 24 s, so it has to appear between them.
    const State states[] = {
        {0.5, "player", true},       {0.5, "doorLamp", true},
        {2.0, "player", false},      {2.0, "stageCam", true},
        {2.0, "heroBody", true},     {2.0, "doorLamp", false},
        {2.0, "mobile1", false},     {22.0, "thing", false},
        {24.0, "thing", true},       {24.0, "BGM2", true},
        {24.0, "BGM1", false},       {58.0, "girl", false},
        {60.0, "girl", true},        {72.0, "dawn", true},
        {72.0, "child3", true},      {72.0, "BGM3", true},
        {128.0, "thing", false},     {128.0, "child3", false},
        {128.0, "dawn", true},       {159.0, "endingButtons", false},
        {159.0, "letterbox", true},  {159.5, "endingButtons", true},
        {159.5, "letterbox", false},
    };
    for (const State& s : states) {
        SCOPED_TRACE(std::string(s.id) + " at " + std::to_string(s.at));
        // Waits only for what is left until the row's time: going from the 0.5 s rows to the first
        // 2.0 s row takes about 1.5 s, and the next 2.0 s row about none. Measuring from `watched`
        // each time keeps frame rounding from adding up.
        world.seconds(s.at - (world.time() - watched));
        EXPECT_EQ(byId(s.id)->activeSelf(), s.on);
    }
    // The world still stands at the table's last time, 159.5 s, with the ending's buttons up,
    // which the click below relies on.
    EXPECT_NEAR(byId("heroRig")->transform().position().z, 23.5f, 0.01f) << "the figure ends beside her";

    world.input().click("toChapters");
    world.frames(2);
    EXPECT_EQ(world.scene().name(), "Memoirs");
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
