// The chapters after the fifth floor played through: each level's input script run headless from its
// start to its exit (the scene switch and the level's events in the order the script meets them), and
// in process the pieces a script cannot show: doors that stay locked, a monster that walks for the
// player and turns away while the player hides.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/components.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::expectInOrder;
using levels_fixture::Lines;
using levels_fixture::loadedScenes;
using levels_fixture::playScript;

// Plays the chapters in two ways. The rows of kLevelRuns feed one parameterised test, which runs a
// level's input script to its exit and compares the loaded scenes and the order of events in the
// trace. The tests on the Level fixture start a scene in process, teleport the player into zones,
// send input and let time pass, then look at live objects and at the trace. Time has to run
// between input and check, since fades, animations and scene switches need frames to finish. Where
// a scene reloads itself, the trace's size noted beforehand separates the reload from the first
// load.
struct LevelRun {
    const char* scene;
    const char* input;
    // Handed to playScript with the script. It follows the length of the level, from 18 for
    // OutSide2 to 498 for Past3_After3, so a script that grows longer needs a larger value here.
    double seconds;
    // Compared for equality, the starting scene included: {"Floor4_New", "Floor3"} fails if the
    // level is started again on the way, because the trace would then hold one more load.
    Lines loaded;
    /// Trace fragments that must appear in this order (each after the previous one).
    Lines events;
    /// The one error line the level may log ("" for none): a known fault of the level's data.
    std::string allowedError = "";
};

// Each row is a test of its own that starts at its own scene, so rows can be added or moved freely
// and an exit such as Floor1_After needs no row. A fragment may be repeated: Past3_After8 lists
// Page2 before and after Page0, which demands that the page is shown a second time. The rows leave
// allowedError out, so it stays "" and no error line is allowed.
const LevelRun kLevelRuns[] = {
    {"Floor4_New",
     "Floor4_New.input",
     29,
     {"Floor4_New", "Floor3"},
     {
         R"("ev":"object.active","name":"ArrivalCaption","active":true)",
         R"("ev":"object.active","name":"Nurse","active":true)",
         R"("ev":"animator.set","object":"Nurse","param":"sleep","value":true)",
         R"("ev":"object.active","name":"Key","active":false)",
         R"("ev":"object.active","name":"Figure","active":true)",
         R"("ev":"object.destroyed","name":"Figure")",
         R"("ev":"animator.set","object":"WardDoor","param":"open","value":true)",
         R"("ev":"animator.set","object":"WardDoor","param":"open","value":false)",
         R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_23")",
         R"("ev":"object.destroyed","name":"Boards")",
         R"("ev":"scene.request","name":"Floor3")",
     }},
    {"Floor3",
     "Floor3.input",
     44,
     {"Floor3", "Past"},
     {
         R"("ev":"story.start","object":"FloorCaptions")",
         R"("ev":"clip.play","object":"Body","clip":"zombieDrop")",
         R"("ev":"object.active","name":"Blood","active":true)",
         R"("ev":"object.active","name":"CaveMonster","active":true)",
         R"("ev":"object.active","name":"Lantern","active":false)",
         R"("ev":"object.active","name":"Comb","active":false)",
         R"("ev":"clip.play","object":"WhiteToBlack","clip":"Lv1WhiteToBlack")",
         R"("ev":"object.active","name":"Slide0","active":true)",
         R"("ev":"object.active","name":"Slide3","active":true)",
         R"("ev":"object.active","name":"Loading","active":true)",
         R"("ev":"scene.request","name":"Past")",
     }},
    {"Past",
     "Past.input",
     52,
     {"Past", "Past_After"},
     {
         R"("ev":"object.active","name":"HallCaption","active":true)",
         R"("ev":"clip.play","object":"CandyJar","clip":"newCandy")",
         R"("ev":"object.active","name":"Candies","active":true)",
         R"("ev":"object.active","name":"PhotoPanel","active":true)",
         R"("ev":"object.active","name":"PhotoPanel","active":false)",
         R"("ev":"object.active","name":"Housekeeper","active":true)",
         R"("ev":"animator.state","object":"GirlsDoor","state":"opened")",
         R"("ev":"object.active","name":"NotePanel","active":true)",
         R"("ev":"clip.play","object":"WhiteToBlack","clip":"Lv1WhiteToBlack")",
         R"("ev":"object.active","name":"Slide3","active":true)",
         R"("ev":"scene.request","name":"Past_After")",
     }},
    {"Past_After",
     "Past_After.input",
     19,
     {"Past_After", "Floor3_After"},
     {
         R"("ev":"object.active","name":"HallCaption","active":true)",
         R"("ev":"animator.state","object":"GirlsDoor","state":"YingHuaDoorA")",
         R"("ev":"object.destroyed","name":"DoorHint")",
         R"("ev":"object.active","name":"YingHua","active":true)",
         R"("ev":"object.active","name":"RoomCaption","active":true)",
         R"("ev":"object.active","name":"Loading","active":true)",
         R"("ev":"scene.request","name":"Floor3_After")",
     }},
    {"Floor3_After",
     "Floor3_After.input",
     212,
     {"Floor3_After", "Floor3_After2"},
     {
         R"("ev":"camera.view","camera":"CutsceneCamera")",
         R"("ev":"object.active","name":"SelectMenu","active":false)",
         R"("ev":"object.active","name":"BGM1","active":true)",
         R"("ev":"object.active","name":"Caption_c1","active":true)",
         R"("ev":"clip.play","object":"Darkness","clip":"toOpacity")",
         R"("ev":"animator.set","object":"Girl","param":"notCry","value":true)",
         R"("ev":"object.active","name":"BGM2","active":true)",
         R"("ev":"clip.play","object":"Photograph","clip":"toggle")",
         R"("ev":"object.active","name":"RedLamps","active":true)",
         R"("ev":"animator.set","object":"Doctor","param":"idle","value":true)",
         R"("ev":"clip.play","object":"EndingBackground","clip":"oneEndingBG")",
         R"("ev":"object.active","name":"Caption_c29","active":true)",
         R"("ev":"clip.play","object":"EndingText","clip":"oneEndingText")",
         R"("ev":"object.active","name":"Continue","active":true)",
         R"("ev":"ui.click","id":"continue")",
         R"("ev":"scene.request","name":"Floor3_After2")",
     }},
    {"Floor1_New",
     "Floor1_New.input",
     38,
     {"Floor1_New", "Past2"},
     {
         R"("ev":"clip.play","object":"FallenBody","clip":"bodyDown")",
         R"("ev":"object.active","name":"BodyCaption","active":true)",
         R"("ev":"object.active","name":"LockedHint","active":true)",
         R"("ev":"object.active","name":"KeyCard","active":false)",
         R"("ev":"clip.play","object":"Rectangle078","clip":"glassDoor")",
         R"("ev":"object.destroyed","name":"GlassBlocker")",
         R"("ev":"clip.play","object":"Beam","clip":"woodDrop")",
         R"("ev":"object.active","name":"Fire","active":true)",
         R"("ev":"fog","enabled":true,"r":1,"g":0,"b":0,"density":0.01)",
         R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_1B")",
         R"("ev":"scene.request","name":"Past2")",
     }},
    {"Past3",
     "Past3.input",
     24,
     {"Past3", "Past3_After"},
     {
         R"("ev":"object.active","name":"MoonCaption","active":true)",
         R"("ev":"log","level":"info","msg":"Hit Enemy")",
         R"("ev":"object.active","name":"AltarLight","active":true)",
         R"("ev":"particles.play","object":"GhostBurst")",
         R"("ev":"object.destroyed","name":"Spirit")",
         R"("ev":"clip.play","object":"Player","clip":"twirl")",
         R"("ev":"clip.play","object":"DreamFadePanel","clip":"FadeOut_ad1")",
         R"("ev":"scene.request","name":"Past3_After")",
     }},
    {"Past3_After",
     "Past3_After.input",
     28,
     {"Past3_After", "Past3_After2"},
     {
         R"("ev":"object.active","name":"SpeedCaption","active":true)",
         R"("ev":"object.destroyed","name":"MemoryWall")",
         R"("ev":"object.active","name":"MemoryPanel","active":false)",
         R"("ev":"clip.play","object":"Hand","clip":"hand2")",
         R"("ev":"object.active","name":"RedEdge","active":true)",
         R"("ev":"object.active","name":"RedEdge","active":false)",
         R"("ev":"clip.play","object":"Player","clip":"twirl")",
         R"("ev":"clip.play","object":"DreamFadePanel","clip":"FadeOut_d1d2")",
         R"("ev":"scene.request","name":"Past3_After2")",
     }},
    {"Past3_After2",
     "Past3_After2.input",
     27,
     {"Past3_After2", "Past3_After3"},
     {
         R"("ev":"object.active","name":"FanHint","active":true)",
         R"("ev":"object.active","name":"Shade1","active":true)",
         R"("ev":"object.active","name":"Phase1","active":true)",
         R"("ev":"object.active","name":"Shade3","active":true)",
         R"("ev":"object.active","name":"Phase2","active":true)",
         R"("ev":"object.active","name":"Shade5","active":true)",
         R"("ev":"object.active","name":"Phase3","active":true)",
         R"("ev":"object.active","name":"Shade1","active":false)",
         R"("ev":"particles.play","object":"MaskBurst")",
         R"("ev":"object.destroyed","name":"Mask")",
         R"("ev":"clip.play","object":"Player","clip":"twirl")",
         R"("ev":"clip.play","object":"DreamFadePanel","clip":"FadeOut_d2d3")",
         R"("ev":"scene.request","name":"Past3_After3")",
     }},
    {"Past3_After3",
     "Past3_After3.input",
     498,
     {"Past3_After3", "Past3_After4"},
     {
         R"("ev":"object.active","name":"SelectMenu","active":true)",
         R"("ev":"story.start","object":"ThroneZone")",
         R"("ev":"camera.view","camera":"StoryCamera")",
         R"("ev":"clip.play","object":"CameraRig","clip":"Camera2")",
         R"("ev":"animator.set","object":"Child","param":"Head","value":true)",
         R"("ev":"clip.play","object":"KingRig","clip":"ghostKing")",
         R"("ev":"clip.play","object":"KingRig","clip":"ghostKing2")",
         R"("ev":"object.active","name":"MemoryRoom","active":true)",
         R"("ev":"object.active","name":"Picture","active":true)",
         R"("ev":"object.active","name":"Dawn","active":true)",
         R"("ev":"object.active","name":"c84","active":true)",
         R"("ev":"clip.play","object":"EndingText","clip":"oneEndingText")",
         R"("ev":"object.active","name":"Continue","active":true)",
         R"("ev":"scene.request","name":"Past3_After4")",
     }},
    {"Past3_After4",
     "Past3_After4.input",
     27,
     {"Past3_After4", "Past3_After5"},
     {
         R"("ev":"clip.play","object":"couldOpen","clip":"japanDoor")",
         R"("ev":"object.active","name":"ShojiCaption","active":true)",
         R"("ev":"object.active","name":"Shadow","active":true)",
         R"("ev":"object.active","name":"ClosetDoor","active":false)",
         R"("ev":"object.active","name":"ClosetDoor","active":true)",
         R"("ev":"clip.play","object":"Player","clip":"twirl")",
         R"("ev":"clip.play","object":"DreamFadePanel","clip":"FadeOut_d4d5")",
         R"("ev":"scene.request","name":"Past3_After5")",
     }},
    {"Past3_After5",
     "Past3_After5.input",
     22,
     {"Past3_After5", "Past3_After6"},
     {
         R"("ev":"clip.play","object":"Open1","clip":"Open1")",
         R"("ev":"clip.play","object":"Open2","clip":"Open2")",
         R"("ev":"object.active","name":"GateCaption","active":true)",
         R"("ev":"trigger.enter","trigger":"CourtZone","other":"Player")",
         R"("ev":"object.active","name":"Sentinel","active":true)",
         R"("ev":"clip.play","object":"Player","clip":"twirl")",
         R"("ev":"clip.play","object":"DreamFadePanel","clip":"FadeOut_d5d6")",
         R"("ev":"scene.request","name":"Past3_After6")",
     }},
    {"Past3_After6",
     "Past3_After6.input",
     51,
     {"Past3_After6", "Floor1_After"},
     {
         R"("ev":"story.start","object":"LakeShoreZone")",
         R"("ev":"camera.view","camera":"StoryCamera")",
         R"("ev":"clip.play","object":"KingRig","clip":"kingUp")",
         R"("ev":"object.active","name":"c6","active":true)",
         R"("ev":"object.active","name":"Hound","active":true)",
         R"("ev":"camera.view","camera":"FirstPersonCharacter")",
         R"("ev":"object.active","name":"LastKey","active":false)",
         R"("ev":"clip.play","object":"Player","clip":"twirl")",
         R"("ev":"object.destroyed","name":"Hound")",
         R"("ev":"clip.play","object":"DreamFadePanel","clip":"FadeOut_d6real")",
         R"("ev":"scene.request","name":"Floor1_After")",
     }},
    {"Past3_After6_5",
     "Past3_After6_5.input",
     19,
     {"Past3_After6_5", "Past3_After7"},
     {
         R"("ev":"object.active","name":"OrientCaption","active":true)",
         R"("ev":"object.active","name":"PoemPanel","active":true)",
         R"("ev":"object.active","name":"PoemPanel","active":false)",
         R"("ev":"object.active","name":"LetterPanel","active":true)",
         R"("ev":"object.active","name":"LetterPanel","active":false)",
         R"("ev":"scene.request","name":"Past3_After7")",
     }},
    {"Past3_After7",
     "Past3_After7.input",
     19,
     {"Past3_After7", "Past3_After8"},
     {
         R"("ev":"object.active","name":"GodCaption","active":true)",
         R"("ev":"object.active","name":"Reflection","active":true)",
         R"("ev":"object.active","name":"ReflectCaption","active":false)",
         R"("ev":"object.active","name":"PaperFlower","active":true)",
         R"("ev":"object.active","name":"FlowerPanel","active":true)",
         R"("ev":"scene.request","name":"Past3_After8")",
     }},
    {"Past3_After8",
     "Past3_After8.input",
     20,
     {"Past3_After8", "Past3_After9"},
     {
         R"("ev":"object.active","name":"RemindPanel","active":false)",
         R"("ev":"object.active","name":"Reader","active":true)",
         R"("ev":"object.active","name":"Page1","active":true)",
         R"("ev":"object.active","name":"Page2","active":true)",
         R"("ev":"object.active","name":"Page0","active":true)",
         R"("ev":"object.active","name":"Page2","active":true)",
         R"("ev":"object.active","name":"Reader","active":false)",
         R"("ev":"object.active","name":"SheetPanel","active":true)",
         R"("ev":"scene.request","name":"Past3_After9")",
     }},
    {"Past3_After9",
     "Past3_After9.input",
     23,
     {"Past3_After9", "Floor1_After"},
     {
         R"("ev":"object.destroyed","name":"LastWall")",
         R"("ev":"object.active","name":"GreyEdge","active":false)",
         R"("ev":"particles.play","object":"ShotFlash")",
         R"("ev":"object.destroyed","name":"Mannequin")",
         R"("ev":"object.active","name":"WakeKey","active":false)",
         R"("ev":"clip.play","object":"Player","clip":"twirl")",
         R"("ev":"clip.play","object":"DreamFadePanel","clip":"FadeOut_d6real")",
         R"("ev":"scene.request","name":"Floor1_After")",
     }},
    {"OutSide",
     "OutSide.input",
     20,
     {"OutSide", "OutSide2"},
     {
         R"("ev":"clip.play","object":"Dog","clip":"running")",
         R"("ev":"object.active","name":"MailPanel","active":true)",
         R"("ev":"clip.play","object":"fence_gate1","clip":"portWithLv1")",
         R"("ev":"clip.play","object":"fence_gate2","clip":"portWithLv2")",
         R"("ev":"object.destroyed","name":"GateHint")",
         R"("ev":"clip.play","object":"Dog","clip":"idle")",
         R"("ev":"clip.play","object":"Player","clip":"twirl")",
         R"("ev":"clip.play","object":"HouseMountainFade","clip":"FadeOut_hm")",
         R"("ev":"scene.request","name":"OutSide2")",
     }},
    {"OutSide2",
     "OutSide2.input",
     18,
     {"OutSide2", "Past3"},
     {
         R"("ev":"object.active","name":"RidgeHint","active":true)",
         R"("ev":"object.destroyed","name":"Rockfall")",
         R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_mt")",
         R"("ev":"object.destroyed","name":"ShrineBell")",
         R"("ev":"scene.request","name":"Past3")",
     }},
    {"Floor3_After2",
     "Floor3_After2.input",
     30,
     {"Floor3_After2", "Floor2"},
     {
         R"("ev":"object.active","name":"PhonePanel","active":true)",
         R"("ev":"object.destroyed","name":"ChapterCaption")",
         R"("ev":"object.active","name":"PhonePanel","active":false)",
         R"("ev":"animator.set","object":"OfficeDoor","param":"open","value":true)",
         R"("ev":"clip.play","object":"Doctor","clip":"doctorWave")",
         R"("ev":"object.active","name":"DoctorCaption","active":true)",
         R"("ev":"object.active","name":"Key","active":false)",
         R"("ev":"object.active","name":"Runner","active":true)",
         R"("ev":"animator.state","object":"Runner","state":"dissapear")",
         R"("msg":"timer = 0")",
         R"("ev":"object.destroyed","name":"Runner")",
         R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_12")",
         R"("ev":"scene.request","name":"Floor2")",
     }},
};

// Holds no world, unlike Level below, because playScript does the whole run and returns just its
// trace.
struct LevelScript : ::testing::TestWithParam<LevelRun> {};

TEST_P(LevelScript, PlaysFromItsStartToItsExitWithTheEventsOnTheWay) {
    const LevelRun& run = GetParam();
    // The allowed error goes into playScript, so error lines are dealt with there and not in this
    // test.
    const Lines trace = playScript(run.scene, run.input, run.seconds, run.allowedError);
    // Not fatal, so a run that ends in the wrong scene still reports which event was missing.
    EXPECT_EQ(loadedScenes(trace), run.loaded);
    expectInOrder(trace, run.events);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScript, ::testing::ValuesIn(kLevelRuns),
                         [](const ::testing::TestParamInfo<LevelRun>& info) {
                             // Names the test after its scene instead of a bare index. GoogleTest
                             // wants these names unique and without spaces or punctuation, so a
                             // scene can stand in the table once, and a second script for it would
                             // need another way of naming.
                             return std::string(info.param.scene);
                         });

// Has no SetUp, so a test must call start with its scene before it looks anything up.
struct Level : levels_fixture::LevelWorld {
    // Taps the button named "E". Other tests send the keyboard key E or the button "EE" instead,
    // so a new test has to use the input its level answers to.
    void pressE() { tap("E"); }
};

TEST_F(Level, TheWardDoorStaysShutUntilTheKeyIsTakenAndClosesBehindThePlayer) {
    start("Floor4_New");
    // Names no object, so it matches any animator whose open parameter is set to true. That makes
    // the first check strict: nothing at all may have opened.
    const std::string opened = R"("param":"open","value":true)";
    teleport({0.8f, 1, 31});
    EXPECT_TRUE(byId("lockedHint")->activeSelf()) << "the locked hint shows while the key lies on the desk";
    pressE();
    EXPECT_FALSE(traced(opened));

    teleport({-5.2f, 1, 21});
    // Holds the button for two frames and then lets go, so the press is not carried along to the
    // door.
    world.input().setButton("E", true);
    world.frames(2);
    world.input().setButton("E", false);
    // Fatal, because without the key the second half would only repeat the locked door.
    ASSERT_FALSE(byId("key")->activeSelf());

    teleport({0.8f, 1, 31});
    EXPECT_FALSE(byId("lockedHint")->activeSelf());
    // Marks the trace before the second press, so the opening found below must come from that
    // press.
    const std::size_t before = world.trace().size();
    pressE();
    EXPECT_TRUE(traced(opened, before));
    world.seconds(1.2);
    // The leaf moves along its local z, from 0 when shut to 1.9 when open, and 1.2 s is enough for
    // the whole slide.
    EXPECT_NEAR(byId("wardDoor")->transform().localPosition().z, 1.9f, 0.01f)
        << "the leaf slid into the wall";

    // Puts the player on the far side of the door. No button is pressed here, so the door has to
    // close by itself.
    teleport({8, 1, 32});
    world.seconds(1.0);
    EXPECT_NEAR(byId("wardDoor")->transform().localPosition().z, 0.f, 0.01f) << "shut behind the player";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheDoorAtTheFourthFloorsEndLeadsToTheCemeteryTheFirstFrameEIsHeldInside) {
    start("Floor4_New");
    teleport({0, 1, 33});
    // The button stays down through the teleport below. The door then acts without a new press,
    // which shows that it reads the held state and not the moment of pressing.
    world.input().setButton("E", true);
    world.frames(2);
    EXPECT_EQ(world.scene().name(), "Floor4_New") << "held outside its zone, nothing";
    teleport({0, 1, 36.6f});
    EXPECT_EQ(world.scene().name(), "Past3");
    world.input().setButton("E", false);
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheCaveMonsterWalksForThePlayerAndTurnsToItsLairWhileThePlayerHides) {
    start("Floor3");
    engine::GameObject* monster = byId("monster");
    EXPECT_FALSE(monster->activeSelf()) << "hidden until the player reaches the cave's mouth";
    // Three seconds of waiting show that time alone does not bring the monster out; entering the
    // zone does.
    world.seconds(3);
    EXPECT_FALSE(monster->activeSelf());

    teleport({0, 1, 15});
    ASSERT_TRUE(monster->activeSelf());
    const engine::Vec3 player = byId("player")->transform().position();
    const engine::Vec3 lair = byId("lair")->transform().position();
    // Distance over the ground, with the height left out: a point at (3, 5, 4) is 5 away from the
    // origin. Without this a difference in height between the monster and its target would count
    // as distance still to walk.
    auto flat = [](engine::Vec3 a, engine::Vec3 b) {
        return glm::length(engine::Vec3(a.x - b.x, 0, a.z - b.z));
    };
    const float startToPlayer = flat(monster->transform().position(), player);
    world.seconds(2);
    const float afterChase = flat(monster->transform().position(), player);
    // Two units in two seconds is a margin that small shifts or turning on the spot would not
    // reach.
    EXPECT_LT(afterChase, startToPlayer - 2.f) << "it walks for the player over the nav mesh";

    teleport({-8.8f, 1, 30});
    EXPECT_FALSE(byId("lantern")->activeSelf()) << "the crevice's lantern goes out while the player hides";
    // The yardstick changes from the player to the lair, measured at the moment of hiding, so
    // moving away from the player in some other direction would not pass.
    const float hiddenAt = flat(monster->transform().position(), lair);
    world.seconds(3);
    EXPECT_LT(flat(monster->transform().position(), lair), hiddenAt - 2.f) << "it turns away to its lair";

    teleport({0, 1, 15});
    EXPECT_TRUE(byId("lantern")->activeSelf());
    // Reads the player's position anew, since the player has been moved since the first
    // measurement.
    const float outAgain = flat(monster->transform().position(), byId("player")->transform().position());
    world.seconds(2);
    EXPECT_LT(flat(monster->transform().position(), byId("player")->transform().position()), outAgain - 2.f)
        << "out of the crevice, it comes for the player again";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, CaughtInTheOpenTheCaveMonsterBitesAndTheCaveStartsAgainByItsFadeOrTryAgain) {
    // Runs the same death twice, left to its fade and cut short by the button, because both ways
    // must lead back to a fresh cave.
    for (const bool tryAgain : {false, true}) {
        SCOPED_TRACE(tryAgain ? "the Try again button" : "the death fade");
        start("Floor3");
        // Taken after start, so the first load of Floor3 cannot be mistaken for the restart.
        const std::size_t from = world.trace().size();
        teleport({0, 1, 15});
        ASSERT_TRUE(byId("monster")->activeSelf());
        teleport({5.6f, 1, 37});  // right in front of it
        world.seconds(0.8);
        EXPECT_TRUE(traced(R"("ev":"camera.view","camera":"KillCamera")", from))
            << "the view goes to the monster";
        // Together with the 0.8 s above this is 2.3 s after the meeting: the camera switches
        // first, the bite comes later.
        world.seconds(1.5);
        EXPECT_TRUE(traced(R"("object":"CaveMonster","param":"bite","value":true)", from));
        // A fatal failure inside a helper returns from the helper alone. The wrapper ends this
        // test too, so the checks below do not run on a cave that never restarted.
        ASSERT_NO_FATAL_FAILURE(restartAfterDeath(tryAgain, "FadeOut_caveD", "Floor3", from));
        // The monster had been shown before the death, so finding it hidden again proves that the
        // scene's state was rebuilt.
        EXPECT_FALSE(byId("monster")->activeSelf());
        EXPECT_FALSE(byId("gameOver")->activeSelf());
        EXPECT_EQ(world.errors(), 0);
    }
}

TEST_F(Level, HerTouchInTheNightHouseTurnsTheViewRedShowsHerMaskAndTryAgainStartsTheChapterAgain) {
    start("Past_After");
    teleport({-8, 1, 17});  // into her room: she is shown
    // Fatal, because her touch can be tested only once she is there.
    ASSERT_TRUE(byId("yinghua")->activeSelf());
    const std::size_t from = world.trace().size();
    teleport({-10.2f, 1, 14.9f});  // right in front of her
    world.seconds(0.3);
    EXPECT_TRUE(traced(R"("ev":"camera.view","camera":"MaskCamera")", from));
    // About 2.3 s after the touch the view is red and the controls are gone, but Try again must
    // not show yet.
    world.seconds(2.0);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"RedView","clip":"YingHuaDie4")", from));
    EXPECT_FALSE(byId("mobile1")->activeSelf()) << "the on-screen controls go";
    EXPECT_FALSE(byId("tryAgain")->activeSelf());
    // About 4.3 s after the touch the mask, the text and the button are all there.
    world.seconds(2.0);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"Mask","clip":"theMask")", from));
    EXPECT_TRUE(byId("maskBack")->activeSelf());
    EXPECT_TRUE(byId("caughtText")->activeSelf());
    // Fatal, because the next step clicks this button.
    ASSERT_TRUE(byId("tryAgain")->activeSelf());
    world.input().click("tryAgain");
    world.frames(2);
    // The scene loads itself again, so its name alone would prove nothing; a load traced after the
    // mark does.
    EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"Past_After")", from));
    EXPECT_FALSE(byId("yinghua")->activeSelf());
    // The controls were switched off during the death, so they too must come back with the new
    // scene.
    EXPECT_TRUE(byId("mobile1")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheThirdFloorsEndingOffersItsMenuAtOnceAndSkipLoadsTheNextScene) {
    start("Floor3_After");
    EXPECT_TRUE(byId("select")->activeSelf());
    EXPECT_FALSE(byId("bgm1")->activeSelf()) << "no music before watch";
    EXPECT_FALSE(byId("continue")->activeSelf());
    // "exit" is the menu's skip choice. It is pressed without waiting, so the ending must accept
    // it before any of its story has played.
    world.input().tapButton("exit");
    world.frames(2);
    EXPECT_EQ(world.scene().name(), "Floor3_After2");
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheFirstFloorsGlassDoorsStopThePlayerUntilTheKeyCardOpensThem) {
    start("Floor1_New");
    // Walks from z 22.8 for 1.2 s. The result is compared along z: below 24 the glass has held,
    // above 24.5 the player is through. The same walk is used both times, so the door is the only
    // difference.
    auto walkThrough = [&] { return walkFor({0, 1, 22.8f}, 1.2); };
    EXPECT_LT(walkThrough(), 24.f) << "the locked glass stops the player";
    // Pressed where the first walk ended, up against the glass, so the press is refused for want
    // of the card and not for distance.
    world.input().tapButton("E");
    world.frames(2);
    EXPECT_NE(byId("glassBlocker"), nullptr) << "E without the key card does nothing";

    teleport({-9.6f, 1, 13});
    world.input().setButton("E", true);
    world.frames(2);
    world.input().setButton("E", false);
    // Fatal, since the opening below depends on holding the card.
    ASSERT_FALSE(byId("keycard")->activeSelf());

    teleport({0, 1, 22.8f});
    world.input().tapButton("E");
    world.frames(2);
    // The blocker is destroyed, not just hidden, so byId finds nothing.
    EXPECT_EQ(byId("glassBlocker"), nullptr);
    EXPECT_GT(walkThrough(), 24.5f) << "through the open doors into the ward corridor";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheCemeterysSpiritTakesThreeStrokesOfTheFanAndItsOpenGraveStartsTheCemeteryAgain) {
    start("Past3");
    teleport({0, 1, 21});
    // The altar is checked before each stroke, so it must still be dark after the first and the
    // second. The check after the loop then shows that the third lights it.
    for (int stroke = 1; stroke <= 3; ++stroke) {
        SCOPED_TRACE(stroke);
        EXPECT_FALSE(byId("altarLight")->activeSelf()) << "the altar is dark while the spirit is there";
        world.input().tapButton("E");
        // Half a second between strokes lets one finish before the next press.
        world.seconds(0.5);
    }
    EXPECT_TRUE(byId("altarLight")->activeSelf());
    // The spirit is looked for about 1.5 s after the last stroke, which leaves room for the second
    // it takes to go.
    world.seconds(1.0);
    EXPECT_EQ(byId("ghost"), nullptr) << "gone a second after the last stroke";

    const std::size_t from = world.trace().size();
    teleport({-7, 1, 14.8f});  // into the open grave
    world.seconds(1.2);
    EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"Past3")", from))
        << "the fall's fade starts the cemetery again";
    // The spirit was destroyed earlier, so finding it again shows that the cemetery starts over
    // completely. Fatal, as a missing spirit would make the dark altar meaningless.
    ASSERT_NE(byId("ghost"), nullptr);
    EXPECT_FALSE(byId("altarLight")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheKingsThroneOffersItsStoryOnlyInItsZoneAndLeaveGoesOnToTheFourthDream) {
    start("Past3_After3");
    // The same press is made at z 12 and at z 22, so the player's place is all that differs
    // between the two outcomes.
    teleport({0, 1, 12});
    world.input().tapButton("E");
    world.frames(2);
    EXPECT_FALSE(byId("select")->activeSelf()) << "E away from the throne offers nothing";
    teleport({0, 1, 22});
    world.input().tapButton("E");
    world.frames(2);
    // Fatal, because the exit button belongs to this menu.
    ASSERT_TRUE(byId("select")->activeSelf());
    world.input().tapButton("exit");
    world.frames(2);
    EXPECT_EQ(world.scene().name(), "Past3_After4");
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheShadowOfTheFourthDreamCatchesThePlayerInTheOpenAndSpaceDreamsTheHouseAgain) {
    start("Past3_After4");
    teleport({0, 1, 12.5f});
    world.input().tapButton("EE");
    // Gives the door opened by EE time to finish before the player is put further inside, where
    // the shadow appears.
    world.seconds(1.5);
    teleport({0, 1, 16.5f});
    // Fatal, because the rest needs a shadow that can touch the player.
    ASSERT_TRUE(byId("shadow")->activeSelf());
    const std::size_t from = world.trace().size();
    teleport({4.6f, 1, 30});  // right in front of it
    world.seconds(2.5);
    EXPECT_TRUE(traced(R"("ev":"camera.view","camera":"KillCamera")", from));
    // Fatal, since Space is meant to be pressed while this display is up.
    ASSERT_TRUE(byId("gameOver")->activeSelf())
        << "two seconds after it was shown, its touch shows the display";
    world.input().tapKey(engine::Key::Space);
    // Long enough for the fade to play and for the scene load that follows it.
    world.seconds(1.2);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_D4")", from));
    EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"Past3_After4")", from)) << "the house is dreamed again";
    EXPECT_FALSE(byId("shadow")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheTempleGateHoldsThePlayerOutUntilEEOpensItsLeaves) {
    start("Past3_After5");
    // Walks from z 18.5 for 1.5 s. With the gate closed the player stays below 19.8; with it open
    // the same walk must get beyond 21.
    auto walkIn = [&] { return walkFor({0, 1, 18.5f}, 1.5); };
    EXPECT_LT(walkIn(), 19.8f) << "the closed gate stops the player";
    // Pressed where the first walk ended, at the closed gate.
    world.input().tapButton("EE");
    // The leaves block the way until they have turned, so the second walk has to wait for them.
    world.seconds(1.8);
    EXPECT_GT(walkIn(), 21.f) << "the leaves turned on their hinges and the way is open";
    EXPECT_TRUE(byId("sentinel")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheDoorOfLightNeedsTheLastKeyAndTheBoatGoesToTheDreamAside) {
    start("Past3_After6");
    teleport({0, 1, 38.2f});
    world.input().tapKey(engine::Key::E);
    // Waits four seconds before looking, so an exit that starts slowly would still be noticed.
    world.seconds(4.0);
    // Searches the whole trace: the twirl belongs to leaving the dream, so there must be none so
    // far.
    EXPECT_FALSE(traced(R"("clip":"twirl")")) << "locked while the last key lies on its rock";
    EXPECT_EQ(world.scene().name(), "Past3_After6");

    // The last key is still on its rock here, so the boat must work without it.
    teleport({7.2f, 1, 36});
    world.input().tapButton("EE");
    world.frames(2);
    EXPECT_EQ(world.scene().name(), "Past3_After6_5");
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, TheLastCorridorHoldsTheViewBlurredFromItsFirstFrameUntilThePlayerStandsInItsSphere) {
    start("Past3_After9");
    // The pointer is kept for the whole test, so the readings below show one component changing
    // with the player's place.
    const auto* blur = byId("cam")->getComponent<engine::render::MotionBlur>();
    ASSERT_NE(blur, nullptr);
    // Read straight after start, before the player is moved, so the blur cannot depend on having
    // first entered or left the sphere.
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.5f) << "outside the sphere, from the first frame";
    EXPECT_NE(byId("lastWall"), nullptr);
    teleport({0, 1, 15.5f});
    // Inside the sphere the blur is 0.8, outside it is 0.5; the three readings give 0.5, 0.8 and
    // 0.5 again.
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.8f);
    EXPECT_EQ(byId("lastWall"), nullptr) << "the wall ahead is gone";
    // Leaves the sphere again, to show that the blur follows the player's place and is not set
    // once for good.
    teleport({0, 1, 10});
    EXPECT_FLOAT_EQ(blur->blurAmount, 0.5f);
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, SteppingOffTheMountainsRidgeFallsAndTheMountainStartsAgain) {
    start("OutSide2");
    teleport({0, 1, 16});
    // Checked first, so the fall below is due to the step sideways and not to being on the
    // mountain at all.
    EXPECT_EQ(world.scene().name(), "OutSide2") << "on the ridge nothing falls";
    const std::size_t from = world.trace().size();
    teleport({3.0f, 1, 18});  // off its east side
    world.seconds(1.3);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"FallFadePanel","clip":"FadeOut_md")", from));
    EXPECT_TRUE(traced(R"("ev":"scene.loaded","name":"OutSide2")", from))
        << "the fall's fade starts the mountain again";
    // The fall began at z 18, so a z below 3 means the player was put back at the start and not
    // left where it fell.
    EXPECT_LT(byId("player")->transform().position().z, 3.f) << "back at the trailhead";
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Level, HerRoomsDoorIgnoresFUntilEOpensItThenFClosesIt) {
    start("Past");
    // Looks the hinge up at each call and returns its rotation by value, so the shut rotation
    // stored below does not change when the door moves.
    auto hinge = [&] { return byId("hinge")->transform().localRotation(); };
    const engine::Quat shut = hinge();
    world.input().tapKey(engine::Key::F);
    world.seconds(1.5);
    // Shows that the door has entered its closed state, so the missing Close below is a refused
    // key and not a door that has not started yet.
    EXPECT_TRUE(traced(R"("object":"GirlsDoor","state":"closed")"));
    EXPECT_FALSE(traced(R"("param":"Close")")) << "F before any E does nothing";

    teleport({-5, 1, 16});
    world.input().tapKey(engine::Key::E);
    world.seconds(1.5);
    // The shut rotation times the inverse of the present one is the turn between them: 0 degrees
    // while shut, about 90 for a leaf standing square to its frame. The limit of 80 accepts a
    // swing that is nearly complete.
    EXPECT_GT(glm::angle(shut * glm::inverse(hinge())), glm::radians(80.f)) << "the door swung open";
    EXPECT_TRUE(byId("doorCloseHint")->activeSelf());

    // F is held down while the door closes, where E above was a single tap.
    world.input().setKey(engine::Key::F, true);
    world.seconds(1.3);
    world.input().setKey(engine::Key::F, false);
    // Within one degree of the stored rotation, so the door has to close fully and not merely
    // start to.
    EXPECT_LT(glm::angle(shut * glm::inverse(hinge())), glm::radians(1.f)) << "and shut again";
    EXPECT_TRUE(byId("doorOpenHint")->activeSelf());
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
