// The story endings Floor3After and P3After3Trigger: menus, skips, the ending screen, and the whole
// 485.4 s timeline of P3After3Trigger.
#include "story_fixture.h"

namespace story_test {
namespace {

// ---------------------------------------------------------------------------------------------------
// Floor3After
// ---------------------------------------------------------------------------------------------------
const std::vector<Actor> kFloor3Actors = {{"a1", {"toOpacity"}},    {"a2", {"toggle"}},
                                          {"a3", {"toggleText"}},   {"a4", {"oneEndingBG"}},
                                          {"a6", {"oneEndingPic"}}, {"a7", {"oneEndingText"}}};

// Stages Floor3After before each test. Its menu is already up, so the tests tap "watch" or "exit"
// directly, without the zone and "E" that P3After3Trigger needs.
struct Floor3AfterTest : StoryStage {
    void SetUp() override {
        // The override replaces the base SetUp, which therefore runs only if it is called here. It
        // goes first so that stage() finds the base ready.
        StoryStage::SetUp();
        stage("Floor3After", kFloor3Actors);
    }
};

// Looks at the state before any input. Neither music is on yet: BGM1 starts with "watch" and BGM2
// takes over at 93.0 s, as the timeline below shows.
TEST_F(Floor3AfterTest, MenuIsUpFromTheFirstFrameWithNoMusic) {
    EXPECT_TRUE(on("select"));
    for (const char* off :
         {"BGM1", "BGM2", "p1", "p4", "p45", "p6", "mobile1", "mobile2", "button", "ps", "c26_2"})
        EXPECT_FALSE(on(off)) << off;
    for (const char* up : {"p2", "p3", "p5"}) EXPECT_TRUE(on(up)) << up;
}

TEST_F(Floor3AfterTest, ExitWorksFromTheFirstFrameWithoutZoneOrE) {
    tap("exit");
    // tracedAt counts the lines of one frame, so the scene must be requested at once and not some
    // frames later; traced counts over the whole run.
    EXPECT_EQ(tracedAt(frame(), "scene.request", "\"name\":\"Floor3_After2\""), 1);
    EXPECT_FALSE(on("select"));
}

TEST_F(Floor3AfterTest, TimelineFromWatchToTheContinueButton) {
    tap("watch");
    started();
    EXPECT_FALSE(on("select"));
    EXPECT_TRUE(on("BGM1")) << "the music starts with watch";
    // A row gives seconds since the routine started and a number of frames after that: 22.5 with 1
    // is the frame after 22.5 s. caption takes a start and an end, while captions takes one start
    // and a length per entry, each following the one before. From 24.5 s, c5 to c9 take 28.0 s and
    // end at 52.5 s; c10 comes a second later, at 53.5 s.
    const std::vector<Row> rows = join({
        caption("c1", 1.0, 6.5),
        captions(6.5, {{"c2", 5.5}, {"c3", 5.5}, {"c4", 3.0}}),
        {{22.5, 1, What::Clip, "a1", "toOpacity"}},
        edge(22.5, 1, "ps", true),
        captions(24.5, {{"c5", 5.5}, {"c6", 5.5}, {"c7", 6.0}, {"c8", 5.5}, {"c9", 5.5}}),
        caption("c10", 53.5, 59.0),
        {{60.0, 1, What::Param, "animator", "notCry", true}},
        captions(60.0, {{"c11", 5.5}, {"c12", 6.0}, {"c13", 6.0}, {"c14", 6.0}}),
        caption("c15", 85.5, 91.0),
        // e: "Idle" and then "notCry" in the same frame; the second music takes over
        {{93.0, 1, What::Param, "animator", "Idle", true},
         {93.0, 1, What::Param, "animator", "notCry", false},
         {93.0, 1, What::Clip, "a2", "toggle"},
         {93.0, 1, What::Clip, "a3", "toggleText"}},
        edge(93.0, 1, "BGM1", false),
        edge(93.0, 1, "BGM2", true),
        edge(93.0, 1, "p4", true),
        edge(93.0, 1, "p45", true),
        edge(94.0, 1, "p5", false),
        edge(94.0, 1, "p6", true),
        caption("c16", 98.0, 103.5),
        captions(104.5, {{"c17", 5.5}, {"c18", 5.5}, {"c19", 6.0}, {"c20", 5.5}, {"c21", 7.0}}),
        {{134.0, 1, What::Param, "animator2", "idle", true}},
        captions(134.0, {{"c22", 5.5}, {"c23", 6.0}, {"c24", 6.0}, {"c25", 6.0}}),
        caption("c26", 159.5, 166.5),
        caption("c26_2", 166.5, 173.5),
        {{174.5, 1, What::Clip, "a4", "oneEndingBG"}},
        edge(174.5, 1, "ps", false),
        edge(174.5, 1, "mobile3", false),
        edge(174.5, 1, "mobile4", false),
        edge(178.5, 1, "p4", false),
        edge(178.5, 1, "p45", false),
        edge(178.5, 1, "p6", false),
        captions(178.5, {{"c27", 6.0}, {"c28", 10.0}, {"c29", 5.5}}),
        {{202.0, 1, What::Clip, "a7", "oneEndingText"}, {202.0, 1, What::Clip, "a6", "oneEndingPic"}},
        edge(206.0, 1, "button", true),
    });
    play(rows);
    // "Idle" is set before "notCry" is cleared.
    std::size_t idle = 0, notCry = 0;
    // Both changes fall in the same frame, so their order is read from their positions in the
    // trace. The last match wins. Without a "notCry" line its index would stay 0 and the strict
    // comparison would fail.
    for (std::size_t i = 0; i < world.trace().size(); ++i) {
        if (world.trace()[i].find("\"param\":\"Idle\",\"value\":true") != std::string::npos) idle = i;
        if (world.trace()[i].find("\"param\":\"notCry\",\"value\":false") != std::string::npos) notCry = i;
    }
    EXPECT_LT(idle, notCry);
}

TEST_F(Floor3AfterTest, ExitDuringTheCutsceneLeavesAtOnce) {
    tap("watch");
    started();
    // c16 is up from 98.0 to 103.5 s, so at 100.0 s the cutscene is well under way when the
    // buttons are tapped again.
    play({{100.0, 0, What::On, "c16"}});
    tap("watch");  // starts nothing
    tap("exit");
    EXPECT_EQ(tracedAt(frame(), "scene.request", "\"name\":\"Floor3_After2\""), 1);
    EXPECT_EQ(traced("object.active", "\"name\":\"c1\",\"active\":true"), 1);
}

// ---------------------------------------------------------------------------------------------------
// P3After3Trigger
// ---------------------------------------------------------------------------------------------------
const std::vector<Actor> kP3Actors = {
    {"a1", {"wbw"}},         {"Camera2", {"Camera2"}}, {"king", {"ghostKing", "ghostKing2"}},
    {"a2", {"oneEndingBG"}}, {"a3", {"oneEndingPic"}}, {"a4", {"oneEndingText"}}};

// Stages P3After3Trigger, whose menu starts hidden. The actor "king" has two clips, played at
// 120.2 s and 141.7 s.
struct P3After3TriggerTest : StoryStage {
    void SetUp() override {
        StoryStage::SetUp();
        stage("P3After3Trigger", kP3Actors);
    }
    // Enters the zone before pressing "E", because "E" outside it does nothing. started() comes
    // last, since the row times count from the start of the routine.
    void watch() {
        enter();
        tap("E");
        tap("watch");
        started();
    }
};

TEST_F(P3After3TriggerTest, WholeTimeline) {
    // The starting state that the edges later change: p1 stays up until 1.1 s, p7 and BGM0 until
    // 146.7 s, and BGM2 stays off until 448.7 s.
    for (const char* off :
         {"select", "p2", "p6", "p8", "p12", "p13", "BGM1", "BGM2", "ps", "t2", "pic1", "button"})
        EXPECT_FALSE(on(off)) << off;
    for (const char* up : {"p1", "p11", "BGM0", "t1", "p7", "p14"}) EXPECT_TRUE(on(up)) << up;
    watch();
    // The caption blocks are chained, so their lengths can be checked against the next step. The
    // sixteen from 149.7 s take 94.3 s and end at 244.0 s, where "wbw" plays again; the twenty-one
    // from 265.5 s take 122.3 s and end at 387.8 s, where c70 starts. The rows may overlap: pic1
    // is up from 245.0 to 264.5 s, behind c45 to c47.
    const std::vector<Row> rows = join({
        {{0.1, 1, What::Clip, "a1", "wbw"}},
        edge(1.1, 1, "p1", false),
        edge(1.1, 1, "p2", true),
        edge(1.1, 1, "p4", true),
        edge(1.1, 1, "ps", true),
        edge(1.1, 1, "t2", true),
        edge(1.1, 1, "mobile1", false),
        edge(1.1, 1, "mobile2", false),
        {{2.1, 1, What::Clip, "Camera2", "Camera2"}, {2.1, 1, What::Param, "animator", "Idle", true}},
        {{6.1, 1, What::Clip, "a1", "wbw"}},
        edge(7.1, 1, "p5", true),
        captions(10.1, {{"c3", 4.3},
                        {"c4", 4.3},
                        {"c5", 4.3},
                        {"c6", 4.3},
                        {"c7", 5.5},
                        {"c8", 5.3},
                        {"c9", 5.5},
                        {"c10", 5.3},
                        {"c11", 6.3},
                        {"c12", 5.5},
                        {"c13", 5.5},
                        {"c14", 5.5},
                        {"c15", 5.5},
                        {"c16", 4.3},
                        {"c17", 4.3}}),
        {{85.8, 1, What::Param, "animator", "Head", true}},
        captions(85.8, {{"c18", 4.3}, {"c19", 4.3}, {"c20", 5.5}, {"c21", 5.5}, {"c22", 6.3}, {"c23", 5.5}}),
        {{119.2, 1, What::Clip, "a1", "wbw"}},
        // o: the king and the shot in the same frame
        {{120.2, 1, What::Clip, "king", "ghostKing"},
         {120.2, 1, What::Sound, "", "shootAC"},
         {120.2, 0, What::Sound, "", "shootAC", false}},
        edge(120.2, 1, "p5", false),
        edge(120.2, 1, "p6", true),
        captions(124.2, {{"c24", 5.5}, {"c25", 5.5}, {"c26", 5.5}}),
        {{141.7, 1, What::Clip, "king", "ghostKing2"}, {145.7, 1, What::Clip, "a1", "wbw"}},
        edge(146.7, 1, "p7", false),
        edge(146.7, 1, "BGM0", false),
        edge(146.7, 1, "BGM1", true),
        edge(146.7, 1, "p8", true),
        edge(146.7, 1, "p10", true),
        edge(146.7, 1, "p11", false),
        edge(146.7, 1, "p12", true),
        edge(146.7, 1, "p14", false),
        captions(149.7, {{"c27", 5.5},
                         {"c28", 5.5},
                         {"c29", 6.8},
                         {"c31", 5.5},
                         {"c32", 5.5},
                         {"c33", 6.3},
                         {"c34", 5.5},
                         {"c35", 6.8},
                         {"c36", 6.3},
                         {"c38", 5.5},
                         {"c39", 6.3},
                         {"c40", 5.5},
                         {"c41", 6.8},
                         {"c42", 5.5},
                         {"c43", 5.5},
                         {"c44", 5.5}}),
        {{244.0, 1, What::Clip, "a1", "wbw"}},
        caption("pic1", 245.0, 264.5),
        captions(248.0, {{"c45", 5.5}, {"c46", 5.5}, {"c47", 5.5}}),
        captions(265.5, {{"c48", 6.3}, {"c49", 5.5}, {"c50", 5.5}, {"c51", 5.5}, {"c53", 6.8}, {"c54", 5.5},
                         {"c55", 6.8}, {"c56", 5.5}, {"c57", 5.5}, {"c58", 5.5}, {"c59", 5.5}, {"c60", 6.8},
                         {"c61", 6.8}, {"c62", 5.5}, {"c63", 5.5}, {"c64", 5.5}, {"c65", 5.5}, {"c66", 5.5},
                         {"c67", 6.3}, {"c68", 5.5}, {"c69", 5.5}}),
        edge(387.8, 1, "p13", true),
        captions(387.8, {{"c70", 6.8},
                         {"c71", 5.5},
                         {"c72", 5.5},
                         {"c73", 5.5},
                         {"c74", 5.5},
                         {"c75", 5.5},
                         {"c76", 5.5},
                         {"c77", 6.8},
                         {"c78", 5.5},
                         {"c79", 6.8}}),
        {{448.7, 1, What::Clip, "a2", "oneEndingBG"}},
        edge(448.7, 1, "ps", false),
        edge(448.7, 1, "BGM1", false),
        edge(448.7, 1, "BGM2", true),
        edge(450.7, 1, "p10", false),
        edge(450.7, 1, "p12", false),
        captions(450.7, {{"c80", 5.5}, {"c81", 6.3}, {"c82", 6.3}, {"c83", 6.8}, {"c84", 6.3}}),
        {{484.4, 1, What::Clip, "a3", "oneEndingPic"}, {484.4, 1, What::Clip, "a4", "oneEndingText"}},
        edge(485.4, 1, "button", true),
        {{500.0, 0, What::On, "button"}},
    });
    play(rows);
    // The caption numbers have gaps: c31 follows c29, c38 follows c36 and c53 follows c51. No row
    // mentions the three left out, so the whole trace is searched for them.
    for (const char* never : {"c30", "c37", "c52"})
        EXPECT_EQ(traced("object.active", std::string("\"name\":\"") + never + "\",\"active\":true"), 0)
            << never;
    // The rows pin the shot to one frame after 120.2 s; the total also rules out a second shot at
    // some other time. The same goes for pic1 below.
    EXPECT_EQ(traced("sound.play", "shootAC"), 1);
    EXPECT_EQ(traced("object.active", "\"name\":\"pic1\",\"active\":true"), 1);
    EXPECT_EQ(world.errors(), 0);
}

// The object still answers input after its last step. "watch" hid the panel but left the toggle
// true, so the first "E" only turns it false and shows nothing, and the second opens the menu.
TEST_F(P3After3TriggerTest, AfterTheEndTheMenuStillTogglesAndExitStillLoads) {
    watch();
    play({{486.0, 0, What::On, "button"}});
    tap("E");  // the toggle was left true by the first opening
    EXPECT_FALSE(on("select"));
    tap("E");
    EXPECT_TRUE(on("select"));
    tap("exit");
    EXPECT_EQ(tracedAt(frame(), "scene.request", "\"name\":\"Past3_After4\""), 1);
    EXPECT_FALSE(on("select"));
    EXPECT_FALSE(on("UIP"));
}

// Only "E" depends on the zone. A menu that is already open stays up after leave(), and its
// "watch" button still starts the routine, as c3, the first caption in the timeline, proves at
// 10.1 s.
TEST_F(P3After3TriggerTest, LeavingTheZoneClosesNothingButEStopsWorking) {
    enter();
    tap("E");
    EXPECT_TRUE(on("select"));
    leave();
    tap("E");
    EXPECT_TRUE(on("select")) << "E outside the zone does nothing";
    tap("watch");  // the buttons work wherever the player is
    started();
    play({{10.1, 0, What::On, "c3"}});
}

}  // namespace
}  // namespace story_test
