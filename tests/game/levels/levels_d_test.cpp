// The hospital's last floors played through: the second floor after the fire (Floor2_After), with the
// police post's night report, the runner and the stairwell door; the first floor later (Floor1_After),
// where the fan fights the matron in the lobby while a crawler comes up the corridor; and the first floor
// as the floor menu reaches it (Floor1), with the notice board's photographs, the ward key and the
// service lift. Each level's input script runs headless from
// its start to its exit; in process, what a script does not show: the front doors that stay shut until
// the matron falls, the crawler that turns away while the player hides and kills in the open, the
// photographs that hold the player still, the locked glass doors, every button of the service lift, the
// night report's pages and the stairwell door that holds until E is held.

#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

struct LevelDRun {
    const char* scene;
    const char* input;
    double seconds;
    Lines loaded;
    /// Trace fragments that must appear in this order.
    Lines events;
};

// The rows stand alone: each level is played from its own start, so Floor2_After may come last
// although its exit leads to Floor1_After, the first row. A fragment is plain text of a trace
// line, with its fields in the trace's order.
const LevelDRun kRuns[] = {
    {"Floor1_After",
     "Floor1_After.input",
     23,
     {"Floor1_After", "OutSide"},
     {
         R"("ev":"object.active","name":"ArrivalCaption","active":true)",
         R"("ev":"object.active","name":"Matron","active":true)",
         R"("ev":"object.active","name":"RedLamp","active":true)",
         R"("ev":"object.active","name":"LobbyCaption","active":true)",
         R"("msg":"Hit Enemy")",
         R"("ev":"object.active","name":"Crawler","active":true)",
         R"("ev":"object.active","name":"WakeCaption","active":true)",
         R"("ev":"object.active","name":"StrikeCaption","active":true)",
         R"("ev":"object.active","name":"FrontWay","active":true)",
         R"("ev":"particles.play","object":"MatronBurst")",
         R"("ev":"object.destroyed","name":"Matron")",
         R"("ev":"object.active","name":"ExitHint","active":true)",
         R"("ev":"object.active","name":"Loading","active":true)",
         R"("ev":"scene.request","name":"OutSide")",
     }},
    {"Floor1",
     "Floor1.input",
     27,
     {"Floor1", "Main"},
     {
         R"("ev":"component.enabled","name":"Player","type":"FirstPersonController","enabled":false)",
         R"("ev":"object.active","name":"Picture1","active":true)",
         R"("ev":"object.active","name":"Picture3","active":true)",
         R"("ev":"object.active","name":"Picture4","active":true)",
         R"("ev":"component.enabled","name":"Player","type":"FirstPersonController","enabled":true)",
         R"("ev":"object.active","name":"LockedHint","active":true)",
         R"("ev":"object.active","name":"WardKey","active":false)",
         R"("ev":"clip.play","object":"Rectangle078","clip":"glassDoor")",
         R"("ev":"object.destroyed","name":"GlassBlocker")",
         R"("ev":"object.active","name":"BedCaption","active":true)",
         R"("ev":"object.active","name":"FloorPanel","active":true)",
         R"("ev":"ui.click","id":"floor5")",
         R"("ev":"scene.request","name":"Main")",
     }},
    {"Floor2_After",
     "Floor2_After.input",
     28,
     {"Floor2_After", "Floor1_After"},
     {
         R"("ev":"object.active","name":"ChapterCaption","active":true)",
         R"("ev":"object.destroyed","name":"ChapterCaption")",
         R"("ev":"object.active","name":"Reader","active":true)",
         R"("ev":"object.active","name":"Page1","active":true)",
         R"("ev":"object.active","name":"Page2","active":true)",
         R"("ev":"object.active","name":"Reader","active":false)",
         R"("ev":"object.active","name":"Runner","active":true)",
         R"("ev":"animator.state","object":"Runner","state":"dissapear")",
         R"("msg":"timer = 0")",
         R"("ev":"object.destroyed","name":"Runner")",
         R"("ev":"animator.state","object":"StairDoorLeaf","state":"opened")",
         R"("ev":"object.active","name":"DownHint","active":true)",
         R"("ev":"object.active","name":"Loading","active":true)",
         R"("ev":"scene.request","name":"Floor1_After")",
     }},
};

TEST(LevelDScripts, EachLevelPlaysFromItsStartToItsExitWithTheEventsOnTheWay) {
    for (const LevelDRun& run : kRuns) {
        SCOPED_TRACE(run.scene);
        const Lines trace = levels_fixture::playScript(run.scene, run.input, run.seconds);
        EXPECT_EQ(levels_fixture::loadedScenes(trace), run.loaded);
        levels_fixture::expectInOrder(trace, run.events);
        // The error lines are compared with an empty list rather than counted, so a failure prints
        // the lines themselves.
        EXPECT_EQ(levels_fixture::errorLines(trace), Lines{});
    }
}

struct FirstFloorLater : levels_fixture::LevelWorld {
    /// From the corridor's watch zone to the lobby's mouth, facing the matron.
    void toTheLobby() {
        // This stop is needed: the matron stays hidden until the corridor shows the lobby, and
        // going straight to z 22 would leave that zone out.
        teleport({0, 1, 15});
        teleport({0, 1, 22});
    }
    // Goes over the whole log of the world and not from a mark, so it gives the total so far. A
    // message must match in full, and each match adds 1.
    int hits() const {
        int n = 0;
        for (const auto& [level, msg] : world.logs()) n += msg == "Hit Enemy";
        return n;
    }
};

TEST_F(FirstFloorLater, TheFrontDoorsStayShutUntilTheTenthStrokePutsTheMatronDown) {
    start("Floor1_After");
    EXPECT_FALSE(byId("matron")->activeSelf()) << "hidden until the corridor shows the lobby";
    // Tries the exit before the fight. "EE" is the button for Q and "E" the one for the fan, as
    // the messages further down tell.
    teleport({0, 1, 34.6f});
    tap("EE");
    EXPECT_EQ(world.scene().name(), "Floor1_After") << "no way out while the matron stands";
    EXPECT_FALSE(byId("frontWay")->activeSelf());

    toTheLobby();
    ASSERT_TRUE(byId("matron")->activeSelf());
    ASSERT_TRUE(byId("redLamp")->activeSelf());
    // Nine strokes with 0.4 s after each, 3.6 s in all. The count below has to be exactly 9: if a
    // stroke were lost, the next one would not be the tenth and the front doors would stay dark.
    for (int stroke = 1; stroke <= 9; ++stroke) {
        tap("E");
        world.seconds(0.4);
    }
    EXPECT_EQ(hits(), 9) << "every stroke from the lobby's mouth reaches her";
    EXPECT_NE(byId("matron"), nullptr);
    EXPECT_FALSE(byId("frontWay")->activeSelf()) << "nine strokes leave her standing";

    // The fall has two steps: the front doors light within the frames of the tap, and the matron
    // is destroyed about a second later, hence the wait of 1.1 s before looking for nullptr.
    tap("E");
    EXPECT_TRUE(byId("frontWay")->activeSelf()) << "the tenth lights the front doors";
    world.seconds(1.1);
    EXPECT_EQ(byId("matron"), nullptr) << "gone a second after she falls";
    EXPECT_FALSE(byId("wakeCaption")->activeSelf());
    EXPECT_FALSE(byId("strikeCaption")->activeSelf()) << "no caption of hers stays up after her";

    teleport({0, 1, 34.6f});
    EXPECT_TRUE(byId("exitHint")->activeSelf());
    // The fan's button is tried first and must leave the scene as it is, so the change of scene
    // that follows is due to "EE" alone.
    tap("E");
    EXPECT_EQ(world.scene().name(), "Floor1_After") << "the doors open with Q, not with the fan";
    tap("EE");
    EXPECT_EQ(world.scene().name(), "OutSide");
    EXPECT_EQ(world.errors(), 0);
}

// Hiding is tested both ways: with the player in the closet the crawler must near its lair, and
// with the player outside it must near the player again.
TEST_F(FirstFloorLater, TheFirstStrokeWakesTheCrawlerWhichTurnsAwayWhileThePlayerHidesInTheCloset) {
    start("Floor1_After");
    toTheLobby();
    engine::GameObject* crawler = byId("crawler");
    ASSERT_FALSE(crawler->activeSelf());
    tap("E");
    ASSERT_TRUE(crawler->activeSelf()) << "the first stroke wakes it";
    EXPECT_TRUE(byId("wakeCaption")->activeSelf());
    world.seconds(5.0);
    EXPECT_FALSE(byId("wakeCaption")->activeSelf());
    EXPECT_TRUE(byId("strikeCaption")->activeSelf()) << "five seconds on, the second caption";

    auto flat = [](engine::Vec3 a, engine::Vec3 b) {
        return glm::length(engine::Vec3(a.x - b.x, 0, a.z - b.z));
    };
    teleport({-3.6f, 1, 11.5f});  // into the supply closet
    EXPECT_FALSE(byId("closetLamp")->activeSelf()) << "the closet's lamp goes out while the player hides";
    EXPECT_TRUE(byId("hideHint")->activeSelf());
    const engine::Vec3 lair = byId("lair")->transform().position();
    // Taken just after hiding. After 2.5 s the crawler must be more than 2 nearer to its lair, say
    // from 12 to below 10.
    const float hiddenAt = flat(crawler->transform().position(), lair);
    world.seconds(2.5);
    EXPECT_LT(flat(crawler->transform().position(), lair), hiddenAt - 2.f) << "it goes back to the stairs";
    EXPECT_FALSE(traced(R"("camera":"KillCamera")")) << "and never reaches the player in the closet";

    teleport({0, 1, 18});
    // The player stands still for the next two seconds, so a shrinking distance is the crawler's
    // doing.
    const float outAgain = flat(crawler->transform().position(), byId("player")->transform().position());
    world.seconds(2.0);
    EXPECT_LT(flat(crawler->transform().position(), byId("player")->transform().position()), outAgain - 2.f)
        << "out of the closet, it comes for the player again";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(FirstFloorLater, CaughtByTheCrawlerTheFloorStartsAgainByItsDeathFadeOrTryAgain) {
    for (const bool tryAgain : {false, true}) {
        SCOPED_TRACE(tryAgain ? "the Try again button" : "the death fade");
        start("Floor1_After");
        toTheLobby();
        tap("E");
        ASSERT_TRUE(byId("crawler")->activeSelf());
        // Both passes write to one trace, so each takes its own mark; the second would otherwise
        // find the first one's KillCamera line.
        const std::size_t from = world.trace().size();
        const engine::Vec3 at = byId("crawler")->transform().position();
        teleport({at.x, 1, at.z + 1.0f});  // right in front of it
        world.seconds(0.3);
        EXPECT_TRUE(traced(R"("ev":"camera.view","camera":"KillCamera")", from));
        world.seconds(2.0);
        EXPECT_TRUE(traced(R"("object":"Crawler","param":"dis","value":true)", from));
        // A fatal failure inside a helper returns from the helper alone. The macro ends the test
        // too, so the checks below do not run on a floor that never restarted.
        ASSERT_NO_FATAL_FAILURE(restartAfterDeath(tryAgain, "FadeOut_4D", "Floor1_After", from));
        EXPECT_FALSE(byId("crawler")->activeSelf());
        EXPECT_FALSE(byId("matron")->activeSelf());
        EXPECT_FALSE(byId("gameOver")->activeSelf());
        EXPECT_EQ(world.errors(), 0);
    }
}

// Adds nothing to the level world; it gives the tests their suite name. The second floor's tests
// use it too, through an alias.
struct FirstFloor : levels_fixture::LevelWorld {};

TEST_F(FirstFloor, TheNoticeBoardsPhotographsHoldThePlayerStillUntilTheyHavePassed) {
    start("Floor1");
    engine::GameObject* player = byId("player");
    teleport({0, 1, 4.5f});  // into the photographs' zone
    // The walk axis stays pushed through the whole flash, so standing still shows that the player
    // is held and not just idle.
    world.input().setAxis("Vertical", 1);
    world.seconds(0.2);
    const float heldAt = player->transform().position().z;
    EXPECT_TRUE(byId("pic1")->activeSelf());
    // The checks fall at 0.2, 0.6 and 1.0 s. At 0.6 s the player is within 0.01 of the place held
    // at 0.2 s, and at 1.0 s more than 0.3 beyond it, so the hold ends between the last two.
    world.seconds(0.4);
    EXPECT_NEAR(player->transform().position().z, heldAt, 0.01f) << "no step while the photographs flash";
    EXPECT_FALSE(byId("pic1")->activeSelf());
    world.seconds(0.4);
    EXPECT_FALSE(byId("pic3")->activeSelf());
    EXPECT_TRUE(byId("pic4")->activeSelf());
    EXPECT_GT(player->transform().position().z, heldAt + 0.3f) << "walking again under the last caption";
    // Let go before the next part, or the player would walk on from the places set below.
    world.input().setAxis("Vertical", 0);

    teleport({0, 1, 2});
    teleport({0, 1, 5.2f});  // out and in again: the photographs do not flash twice
    // Long enough for the last caption, pic4, to have gone as well.
    world.seconds(5.0);
    EXPECT_FALSE(byId("pic4")->activeSelf());
    EXPECT_FALSE(byId("pic1")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(FirstFloor, TheWardsGlassDoorsStopThePlayerUntilTheWardKeyOpensThem) {
    start("Floor1");
    // The same start and the same 1.2 s walk are used with the doors shut and open, so the doors
    // make the difference: z below 17.8 now, above 18.5 at the end.
    EXPECT_LT(walkFor({0, 1, 16.5f}, 1.2), 17.8f) << "the locked glass stops the player";
    EXPECT_TRUE(byId("lockedHint")->activeSelf());
    tap("E");
    EXPECT_NE(byId("glassBlocker"), nullptr) << "E without the key does nothing";

    teleport({4.6f, 1, 12});
    // E is held down for two frames and then released; without the release it would still be down
    // when the player comes to the doors.
    world.input().setButton("E", true);
    world.frames(2);
    world.input().setButton("E", false);
    ASSERT_FALSE(byId("wardKey")->activeSelf());

    teleport({0, 1, 16.8f});
    EXPECT_FALSE(byId("lockedHint")->activeSelf());
    tap("E");
    EXPECT_EQ(byId("glassBlocker"), nullptr);
    // The blocker goes at once but the glass takes time to slide: after 1.3 s the leaf must be at
    // x 1.45 in its parent's space, within 0.01.
    world.seconds(1.3);
    EXPECT_NEAR(byId("Rectangle078")->transform().localPosition().x, 1.45f, 0.01f) << "slid into its frame";
    EXPECT_GT(walkFor({0, 1, 16.5f}, 1.2), 18.5f) << "through the open doors into the ward";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(FirstFloor, TheServiceLiftOffersItsFloorsOnlyInsideAndEachButtonLoadsItsFloor) {
    // Each button's id with the scene it must load. The two do not always share a name: floor5
    // loads Main and floor4 loads Floor4_New. floor1 loads the lift's own scene again.
    const std::pair<const char*, const char*> kButtons[] = {{"floor5", "Main"},
                                                            {"floor4", "Floor4_New"},
                                                            {"floor3", "Floor3"},
                                                            {"floor2", "Floor2"},
                                                            {"floor1", "Floor1"}};
    for (const auto& [button, scene] : kButtons) {
        SCOPED_TRACE(button);
        start("Floor1");
        EXPECT_FALSE(byId("floorPanel")->activeSelf());
        teleport({0, 1, 35.4f});
        ASSERT_TRUE(byId("floorPanel")->activeSelf());
        teleport({0, 1, 30});
        EXPECT_FALSE(byId("floorPanel")->activeSelf()) << "hidden again once the player steps out";
        teleport({0, 1, 35.4f});
        // Needed above all for floor1: start() has just loaded Floor1, so neither that earlier
        // line nor the scene's name could show that the button did anything.
        const std::size_t from = world.trace().size();
        world.input().click(button);
        world.frames(2);
        // The closing quote is part of the fragment, so a load of Floor2_After does not pass for
        // Floor2.
        EXPECT_TRUE(traced(std::string(R"("ev":"scene.loaded","name":")") + scene + "\"", from));
        EXPECT_EQ(world.scene().name(), scene);
        EXPECT_EQ(world.errors(), 0);
    }
}

using SecondFloorLater = FirstFloor;

TEST_F(SecondFloorLater, TheNightReportOpensWithQTurnsBothWaysRoundAndClosesWithXOrWhenThePlayerLeaves) {
    start("Floor2_After");
    // Joins the ids of the pages in view, so one comparison covers all three: "page0" means that
    // page alone, and two at once would give "page0page1". It asks activeInHierarchy, so a page
    // under a hidden parent counts as not shown.
    auto shown = [&] {
        std::string pages;
        for (const char* p : {"page0", "page1", "page2"}) pages += byId(p)->activeInHierarchy() ? p : "";
        return pages;
    };
    tap("EE");
    EXPECT_FALSE(byId("reader")->activeSelf()) << "Q away from the desk does nothing";
    teleport({-5, 1, 16});
    tap("EE");
    ASSERT_TRUE(byId("reader")->activeSelf());
    EXPECT_EQ(shown(), "page0");
    // The page number goes round: from 0 back to 2, on to 0, then on to 1, which is the page the
    // reader is closed on.
    tap("left");
    EXPECT_EQ(shown(), "page2") << "back from the first page goes round to the last";
    tap("right");
    EXPECT_EQ(shown(), "page0") << "on from the last goes round to the first";
    tap("right");
    EXPECT_EQ(shown(), "page1");
    tap("X");
    EXPECT_FALSE(byId("reader")->activeSelf());

    tap("EE");  // the report's own toggle was still open: this press closes it
    EXPECT_FALSE(byId("reader")->activeSelf());
    // X hid the reader but left the toggle open, so of the two presses after it the first closes
    // and the second opens. The page is kept throughout.
    tap("EE");
    ASSERT_TRUE(byId("reader")->activeSelf());
    EXPECT_EQ(shown(), "page1") << "it opens where it was closed";
    teleport({0, 1, 10});
    EXPECT_FALSE(byId("reader")->activeSelf()) << "walking away puts it down";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(SecondFloorLater, TheStairwellDoorHoldsThePlayerUntilEIsHeldThenQGoesDownToTheFirstFloor) {
    start("Floor2_After");
    EXPECT_LT(walkFor({0, 1, 34.5f}, 1.2), 35.8f) << "the shut door stops the player";
    EXPECT_TRUE(byId("doorHint")->activeSelf());
    tap("EE");
    EXPECT_EQ(world.scene().name(), "Floor2_After");

    teleport({0, 1, 34.8f});
    // Held over two frames and then released, as with the ward key; the "EE" tapped just before
    // did not open the door.
    world.input().setButton("E", true);
    world.frames(2);
    world.input().setButton("E", false);
    world.seconds(1.2);
    EXPECT_GT(byId("stairDoor")->transform().position().x, 1.8f) << "the leaf slid into the wall";
    // This walk leaves the player on the stairs, and "EE" is pressed from there: the same button
    // that did nothing at the shut door now leads down.
    EXPECT_GT(walkFor({0, 1, 34.5f}, 1.5), 37.5f) << "through the door onto the stairs";
    EXPECT_TRUE(byId("downHint")->activeSelf());
    tap("EE");
    EXPECT_EQ(world.scene().name(), "Floor1_After");
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
