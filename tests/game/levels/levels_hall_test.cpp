// The chapter hall (ChapterHall): its script walks the hall to Ward Five's door, which loads the finale
// behind the loading screen; in process, each chapter door's prompt and fade, the loader's bar and
// percentage, the board of the other chapters, the pause menu's volume settings, the Escape and II
// pauses, the title card, the hall's words from the data folder, the music of the hall's middle, the
// checkpoint that puts the player back at its place after a restart of the game, the hint zones, the
// invisible wall behind the arrival and the footsteps.

#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/render/components.h"
#include "engine/ui/components.h"
#include "game/player/first_person_controller.h"
#include "game/scene_flow/level_loader.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

// Checks the chapter hall from outside and from inside. One test plays a recorded input script and
// compares the trace it leaves; the tests on the Hall fixture start the scene afresh, move the
// player, send input, run frames and read the live objects; the last two build their own world or
// runtime, because they need a new data folder or a second start of the game. Live objects are
// looked up by file id ("prompt12"), while trace lines carry object names ("Prompt12"). Where a
// test must tell new trace lines from old ones, it notes the trace's size and searches from there.
TEST(HallScript, WalksTheHallToWardFivesDoorWhichLoadsTheFinaleBehindTheLoadingScreen) {
    const Lines trace = levels_fixture::playScript("ChapterHall", "ChapterHall.input", 19);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), (Lines{"ChapterHall", "FinalStory1"}));
    // HallMusic's pause is listed twice, at the arrival and again after the checkpoint. Fragments
    // are matched one after another, so the first pause cannot stand in for the second, and the
    // unpause between them has to happen.
    levels_fixture::expectInOrder(
        trace, {
                   R"("ev":"component.enabled","name":"GlassBehind","type":"MeshRenderer","enabled":false)",
                   R"("ev":"sound.pause","object":"HallMusic")",
                   R"("ev":"trigger.enter","trigger":"MusicZone","other":"Player")",
                   R"("ev":"sound.unpause","object":"HallMusic")",
                   R"("ev":"object.destroyed","name":"TitleCard")",
                   R"("ev":"trigger.enter","trigger":"Checkpoint","other":"Player")",
                   R"("ev":"prefs.write")",
                   R"("ev":"sound.pause","object":"HallMusic")",
                   R"("ev":"component.enabled","name":"Inscription","type":"Text","enabled":true)",
                   R"("ev":"object.active","name":"Prompt12","active":true)",
                   R"("ev":"clip.play","object":"Chapter12","clip":"FadeOut_67")",
                   R"("ev":"scene.request","name":"FinalStory1","async":true)",
                   R"("ev":"object.active","name":"LoadingScreen","active":true)",
                   R"("ev":"ui.slider","id":"loadingBar")",
                   R"("ev":"scene.loaded","name":"FinalStory1")",
               });
    EXPECT_TRUE(levels_fixture::errorLines(trace).empty());
}

struct Hall : levels_fixture::LevelWorld {
    void SetUp() override { start("ChapterHall"); }
    // Follows the result of byId without a null test, so the id must belong to an object that
    // still exists. For objects that may have been destroyed, such as the title card, the tests
    // compare byId with nullptr instead.
    bool on(const std::string& id) { return byId(id)->activeInHierarchy(); }
    // Runs one frame after the tap, so an expectation right after the call sees what that frame
    // made of the key.
    void key(engine::Key k) {
        world.input().tapKey(k);
        world.frames(1);
    }
};

// Each door: its prompt while the player stands before it, and key E plays its fade, whose end leads to
// the door's scene.
struct DoorCase {
    // The number builds the ids "prompt" + n and "chapter" + n and the trace name "FadePanel" + n.
    // Door 12 is not in the table, because its scene loads behind the loading screen and has a
    // test of its own.
    int door;
    const char* clip;
    const char* scene;
};
// Doors 0 and 6 both lead to Main, so the scene alone would not tell them apart; their clips,
// FadeOut_CM and FadeOut_45, do.
const DoorCase kDoors[] = {
    {0, "FadeOut_CM", "Main"},     {1, "FadeOut_01", "Floor1_New"},       {2, "FadeOut_1B", "Past2"},
    {3, "FadeOut_12", "Floor2"},   {4, "FadeOut_23", "Floor3"},           {5, "FadeOut_34", "Floor4_New"},
    {6, "FadeOut_45", "Main"},     {7, "FadeOut_d6real", "Floor1_After"}, {8, "FadeOut_56", "Past"},
    {9, "FadeOut_hm", "OutSide2"}, {10, "FadeOut_mt", "Past3"},           {11, "FadeOut_CH", "OutSide"},
};

TEST_F(Hall, EachChapterDoorShowsItsPromptAndItsKeyEFadesToItsScene) {
    for (const DoorCase& c : kDoors) {
        const std::string n = std::to_string(c.door);
        SCOPED_TRACE("Chapter" + n);
        // The first door uses the hall that SetUp started. A door that works leaves the world in
        // another scene, so the next pass starts the hall again: door 0 ends in Main, and door 1
        // needs a new hall.
        if (world.scene().name() != "ChapterHall") start("ChapterHall");
        EXPECT_FALSE(on("prompt" + n));
        const engine::Vec3 zone = byId("chapter" + n)->transform().position();
        // Takes x and z from the door's zone but puts the player at height 0, whatever height the
        // zone's own centre has.
        teleport({zone.x, 0, zone.z});
        EXPECT_TRUE(on("prompt" + n)) << "its prompt while the player is at the door";
        const std::size_t from = world.trace().size();
        key(engine::Key::E);
        EXPECT_FALSE(on("prompt" + n));
        // For door 7 this looks for "object":"FadePanel7","clip":"FadeOut_d6real". The closing
        // quotes matter: without them panel 1 would also match panels 10 and 11.
        EXPECT_TRUE(traced(R"("clip.play","object":"FadePanel)" + n + R"(","clip":")" + c.clip + "\"", from));
        world.seconds(1.1);
        EXPECT_EQ(world.scene().name(), c.scene);
    }
}

TEST_F(Hall, TheFinaleDoorKeepsTheLoadingScreenUpWithItsBarAndPercentageWhileTheFinaleLoads) {
    EXPECT_FALSE(on("loadingScreen"));
    teleport({0, 0, 44.8f});
    EXPECT_TRUE(on("prompt12"));
    world.input().tapKey(engine::Key::E);
    world.frames(1);
    // Fatal, because the loop below reads objects of the hall and has nothing to sample if the
    // scene has already changed.
    ASSERT_EQ(world.scene().name(), "ChapterHall") << "the finale loads in the background";
    EXPECT_TRUE(on("loadingScreen"));
    std::vector<std::string> percents;
    std::vector<float> bars;
    // The limit of 60 samples ends the loop if the load never finishes; the scene check after it
    // then fails instead of the test hanging.
    while (world.scene().name() == "ChapterHall" && percents.size() < 60) {
        // Text and bar are read before the frame runs, so both belong to the same moment and the
        // hall is still the active scene. After the frame that switches scenes these ids could no
        // longer be read.
        percents.push_back(byId("loadingPercent")->getComponent<engine::ui::Text>()->text);
        bars.push_back(byId("loadingBar")->getComponent<engine::ui::Slider>()->value());
        world.frames(1);
    }
    EXPECT_EQ(world.scene().name(), "FinalStory1");
    // With fewer than two samples the growth loop would compare nothing, and bars.back() on an
    // empty vector would be undefined.
    ASSERT_GE(bars.size(), 2u);
    // Equal neighbours pass, so the bar may stand still for some frames but may not step back.
    for (std::size_t i = 1; i < bars.size(); ++i) EXPECT_GE(bars[i], bars[i - 1]) << "the bar only grows";
    // The last sample is from before the frame that switches scenes, so the bar is asked to be
    // past half, not to be full.
    EXPECT_GT(bars.back(), 0.5f);
    for (std::size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(percents[i], game::formatProgress(bars[i])) << "the percentage is the bar's";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Hall, TheBoardByTheArrivalListsTheOtherChaptersAndCloses) {
    EXPECT_FALSE(on("board"));
    teleport({-3.8f, 0, 0.5f});
    EXPECT_TRUE(on("boardHint"));
    tap("E");
    EXPECT_TRUE(on("board"));
    EXPECT_TRUE(on("boardPage"));
    world.input().click("boardClose");
    world.frames(2);
    EXPECT_FALSE(on("board"));
    // The player has not moved since the board was closed, so E must work again without leaving
    // the zone and coming back.
    tap("E");
    EXPECT_TRUE(on("board")) << "E shows it again";
    world.input().click("chPastAfter");
    world.frames(2);
    EXPECT_EQ(world.scene().name(), "Past_After");
}

TEST_F(Hall, ThePauseMenusVolumeSlidersSetTheMixersVolumes) {
    world.input().setButton("Menu", true);
    world.frames(2);
    world.input().setButton("Menu", false);
    world.frames(1);
    EXPECT_TRUE(on("pauseUI"));
    EXPECT_EQ(world.engine().time().timeScale(), 0.f);
    // The sliders are tried while the time scale is 0, so they have to work in a stopped game, as
    // does the click on resume.
    expectSlidersSetTheMixer({{"masterVolume", "MasterVolume", -6.f},
                              {"musicVolume", "MusicVolume", -30.f},
                              {"effectsVolume", "SoundEffectVolume", -80.f}});
    world.input().click("resume");
    world.frames(2);
    EXPECT_FALSE(on("pauseUI"));
    EXPECT_EQ(world.engine().time().timeScale(), 1.f);
}

TEST_F(Hall, EscapeAndTheIIButtonPauseTheHall) {
    auto* fpc = byId("player")->getComponent<game::FirstPersonController>();
    // Fatal, since the pointer is used unchecked below. It is kept through the pause, which
    // switches the component off and on again without replacing it.
    ASSERT_NE(fpc, nullptr);
    key(engine::Key::Escape);
    EXPECT_TRUE(on("escCanvas"));
    EXPECT_EQ(world.engine().time().timeScale(), 0.f);
    EXPECT_FALSE(fpc->enabled()) << "the player is frozen";
    key(engine::Key::Escape);
    EXPECT_FALSE(on("escCanvas"));
    EXPECT_EQ(world.engine().time().timeScale(), 1.f);
    EXPECT_TRUE(fpc->enabled());

    // II: the first press sets the running state, the second pauses, the third runs again.
    const float expected[] = {1.f, 0.f, 1.f};
    // Goes with the time scales above: the mark shows just for the press that gives 0.
    const bool marked[] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        // The time scale is already 1 before the first press, so that press changes nothing
        // visible: 1, then 0, then 1.
        tap("PlayPause");
        EXPECT_EQ(world.engine().time().timeScale(), expected[i]) << "press " << i + 1;
        EXPECT_EQ(on("pausedMark"), marked[i]) << "press " << i + 1;
    }
}

TEST_F(Hall, TheTitleCardGoesAfterSevenSecondsAndTheHintZonesShowTheirTexts) {
    EXPECT_TRUE(on("titleCard"));
    // 6.5 s and then 0.6 s more put the two checks at about 6.5 and 7.1 s, on either side of the
    // seven seconds.
    world.seconds(6.5);
    EXPECT_NE(byId("titleCard"), nullptr);
    world.seconds(0.6);
    EXPECT_EQ(byId("titleCard"), nullptr);

    auto* inscription = byId("inscription")->getComponent<engine::ui::Text>();
    // Looks at the text component's own switch, not at whether its object is active, because the
    // hint zone enables and disables the component.
    EXPECT_FALSE(inscription->enabled()) << "unreadable from afar";
    teleport({0, 0, 41});
    EXPECT_TRUE(inscription->enabled());
    teleport({0, 0, 30});
    EXPECT_FALSE(inscription->enabled());
    teleport({0, 0, -1.4f});
    EXPECT_TRUE(on("backHint"));
}

TEST_F(Hall, TheMusicPlaysOnlyInTheHallsMiddleAndGoesOnFromWhereItStopped) {
    auto* bg = byId("hallMusic")->getComponent<engine::AudioSource>();
    EXPECT_TRUE(bg->isPaused()) << "the arrival is outside the music";
    teleport({0, 0, 18});
    world.seconds(1.0);
    EXPECT_FALSE(bg->isPaused());
    const double at = bg->time();
    // After a second in the zone the position must have moved on, otherwise the later comparisons
    // with it would also pass for music that never played.
    EXPECT_GT(at, 0.5);
    teleport({0, 0, 40});
    world.seconds(1.0);
    EXPECT_TRUE(bg->isPaused());
    // The tolerance leaves room for the little that may play between reading the position and
    // leaving the zone.
    EXPECT_NEAR(bg->time(), at, 0.1) << "paused where it was";
    teleport({0, 0, 18});
    EXPECT_FALSE(bg->isPaused());
    EXPECT_GE(bg->time(), at) << "not from the beginning";
}

TEST_F(Hall, TheInvisibleWallBehindTheArrivalStopsThePlayerAndFootstepsSoundOnTheWay) {
    // The renderer is off while the walk below is still stopped, so the glass must block without
    // being drawn.
    EXPECT_FALSE(byId("glass")->getComponent<engine::render::MeshRenderer>()->enabled());
    world.input().setAxis("Vertical", -1);
    world.seconds(2.0);
    world.input().setAxis("Vertical", 0);
    world.frames(1);
    EXPECT_GT(byId("player")->transform().position().z, -2.5f) << "the glass holds";

    // Taken after the walk backwards, so sounds made while pushing against the glass do not count.
    const std::size_t from = world.trace().size();
    world.input().setAxis("Vertical", 1);
    world.seconds(1.0);
    world.input().setAxis("Vertical", 0);
    int own = 0;
    for (std::size_t i = from; i < world.trace().size(); ++i) {
        const std::string& l = world.trace()[i];
        // Adds 1 for a line that reports a sound played by the Player and is not marked oneShot,
        // and 0 otherwise.
        own += l.find(R"("sound.play","object":"Player")") != std::string::npos &&
               l.find("oneShot") == std::string::npos;
    }
    EXPECT_GT(own, 0) << "the footsteps of the walk";
    EXPECT_EQ(world.errors(), 0);
}

// By the last doors the statues: the player is taken off, the look-back camera turns to them and away,
// the view darkens, and 24 s after the entry play resumes with the fog thinned.
TEST_F(Hall, TheStatuesByTheLastDoorsTurnTheViewAndHandItBack) {
    EXPECT_FALSE(on("statues"));
    EXPECT_FALSE(on("statueCam"));
    teleport({4, 0, 41});
    // Noted after the teleport, so the searches below cover what happens later in the scene, not
    // the entry itself.
    const std::size_t from = world.trace().size();
    EXPECT_FALSE(byId("player")->activeSelf()) << "the player is taken off";
    EXPECT_TRUE(on("statueCam"));
    EXPECT_TRUE(on("statue1"));
    // The waits add up: 9.2 s, then 15.2 s, then 24.2 s, just past the 24 s after which play
    // resumes.
    world.seconds(9.2);
    EXPECT_TRUE(on("statues"));
    EXPECT_TRUE(traced(R"("clip.play","object":"StatueRig","clip":"turnBackAgain")", from));
    world.seconds(6.0);
    EXPECT_TRUE(traced(R"("clip.play","object":"StatueRig","clip":"turnBack2")", from));
    EXPECT_TRUE(traced(R"("clip.play","object":"DarkOverlay","clip":"opacityToBlack")", from));
    EXPECT_TRUE(on("statue4"));
    world.seconds(9.0);
    EXPECT_TRUE(byId("player")->activeSelf()) << "play resumes";
    EXPECT_FALSE(on("statueCam"));
    EXPECT_EQ(byId("darkOverlay"), nullptr);
    EXPECT_FLOAT_EQ(world.scene().settings().fogDensity, 0.003f);
    // Leaves the zone and enters it at the same spot again. On the first entry this took the
    // player off at once, so a player still active shows that the scene did not start again.
    teleport({0, 0, 30});
    teleport({4, 0, 41});
    EXPECT_TRUE(byId("player")->activeSelf()) << "once only";
    EXPECT_EQ(world.errors(), 0);
}

// The hall's words: one line of the data folder's text.txt after another, each for its seconds.
TEST(HallWords, ComeFromTheTextFileTheGameShipsIntoTheDataFolder) {
    // A fresh data folder: the game puts the shipped text.txt there on its first start.
    testing_support::World world{
        testing_support::WorldOptions{levels_fixture::scenesDir(), levels_fixture::newGame, ""}};
    ASSERT_TRUE(world.load("ChapterHall"));
    world.frames(1);
    auto* words = world.scene().findByFileId("wordsText")->getComponent<engine::ui::Text>();
    EXPECT_EQ(words->text, "Thirteen doors, and every one of them opens on a night she remembers.");
    // The first line is read after one frame, the second after about 4.1 s and the third after
    // about 12.2 s. The pointer to the text stays the same throughout; its content changes.
    world.seconds(4.1);
    EXPECT_EQ(words->text, "The board by the door lists the nights no door here keeps.");
    world.seconds(8.1);
    EXPECT_EQ(words->text, "The last door is Ward Five. It waits for you at the end of the hall.")
        << "the last line stays";
    EXPECT_EQ(world.errors(), 0);
}

// The checkpoint halfway down keeps the player's place in the preferences store: the next run of the
// game starts the hall there. Before any crossing the hall puts the player at the origin, the arrival.
TEST(HallCheckpoint, PutsThePlayerBackWhereItCrossedAfterARestartOfTheGame) {
    // Declared outside both blocks so the folder outlives the first runtime. The second one gets
    // the same options and so finds the preferences the first has written.
    testing_support::TempDir prefs;
    const engine::RuntimeOptions o = levels_fixture::gameOptions(prefs.path());
    engine::Vec3 crossed{};
    {
        engine::Runtime rt(o);
        ASSERT_TRUE(rt.start("ChapterHall"));
        for (int i = 0; i < 3; ++i) rt.frame(1.f / 60.f);
        engine::GameObject* player = rt.engine().activeScene()->findByFileId("player");
        EXPECT_NEAR(player->transform().position().z, 0.f, 0.05f) << "a first run arrives at the origin";
        bool entered = false;
        // Sets the flag as soon as the trace reports the crossing, so the walking loop can stop
        // after that very frame.
        rt.engine().trace().setSink([&](const std::string& line) {
            entered = entered || line.find(R"("trigger.enter","trigger":"Checkpoint")") != std::string::npos;
        });
        rt.engine().input().setAxis("Vertical", 1);
        // At most 600 frames, 10 s of walking. The position is stored before the frame runs, so
        // when the flag is set it still holds the place from before the crossing.
        for (int i = 0; i < 600 && !entered; ++i) {
            crossed = player->transform().position();
            rt.frame(1.f / 60.f);
        }
        ASSERT_TRUE(entered);
        // A further second of walking sets the crossing apart from the place where the first run
        // ends; the restart must give back the former.
        for (int i = 0; i < 60; ++i) rt.frame(1.f / 60.f);
        rt.engine().input().setAxis("Vertical", 0);
        rt.frame(1.f / 60.f);
        EXPECT_GT(player->transform().position().z, 23.f) << "walked on past the checkpoint";
    }
    {
        engine::Runtime rt(o);  // the game started again
        ASSERT_TRUE(rt.start("ChapterHall"));
        rt.frame(1.f / 60.f);
        const engine::Vec3 p = rt.engine().activeScene()->findByFileId("player")->transform().position();
        EXPECT_NEAR(p.z, crossed.z, 0.2f) << "where it was in the frame before the crossing";
        EXPECT_NEAR(p.x, crossed.x, 0.2f);
    }
}

}  // namespace
