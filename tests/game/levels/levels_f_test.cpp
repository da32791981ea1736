// The ways between levels that the story had left unused, each played by its own input script: the
// first floor's staff stairs back up to the second floor after the fire (Floor1_After to Floor2_After),
// and the fifth floor's service lift whose floor menu reaches the first floor's own scene (Main to Floor1);
// and the story sequences that start levels: the waking on the fifth floor (Main), the first floor's story
// that ends on the fade up to the second floor (Floor1 to Floor2), and the girl in the third floor's
// corridor whose memory leads to the house (Floor3 to Past), and the boy outside the house whose memory
// hands play back (OutSide); and the officer's revolver on the second floor after the fire, with the
// charred figure it puts down (Floor2_After).

#include "engine/ui/components.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

struct LevelFRun {
    const char* scene;
    const char* input;
    double seconds;
    Lines loaded;
    /// Trace fragments that must appear in this order.
    Lines events;
    /// The one error line the route may log ("" for none; see levels_fixture::expectPlayedClean).
    std::string allowedError = "";
};

const LevelFRun kRuns[] = {
    {"MainTitle_Hospital",
     "MainTitle_Hospital.input",
     4,
     {"MainTitle_Hospital", "Main"},
     {
         R"("ev":"ui.click","id":"play")",
         R"("ev":"scene.request","name":"Main")",
     }},
    {"Floor4_New",
     "Floor4_New_ToPast3.input",
     20,
     {"Floor4_New", "Past3"},
     {
         R"("ev":"object.active","name":"EndDoorHint","active":true)",
         R"("ev":"walk.arrive","target":"endDoorExit")",
         R"("ev":"scene.request","name":"Past3")",
     }},
    {"Past3_After6",
     "Past3_After6_Boat.input",
     52,
     {"Past3_After6", "Past3_After6_5"},
     {
         R"("ev":"story.end","object":"LakeShoreZone")",
         R"("ev":"object.active","name":"Hound","active":true)",
         R"("ev":"object.active","name":"BoatHint","active":true)",
         R"("ev":"scene.request","name":"Past3_After6_5")",
     }},
    // The deaths the whole-game runs play once each: the death fade, Try again, the game-over display.
    {"Floor3",
     "Floor3_Caught.input",
     16,
     {"Floor3", "Floor3"},
     {
         R"("ev":"object.active","name":"CaveMonster","active":true)",
         R"("ev":"clip.play","object":"DeathFadePanel","clip":"FadeOut_caveD")",
         R"("ev":"camera.view","camera":"KillCamera")",
         R"("ev":"clip.event","object":"DeathFadePanel","clip":"FadeOut_caveD","function":"ReloadScene")",
     }},
    {"Past_After",
     "Past_After_Caught.input",
     18,
     {"Past_After", "Past_After"},
     {
         R"("ev":"object.active","name":"YingHua","active":true)",
         R"("ev":"camera.view","camera":"MaskCamera")",
         R"("ev":"object.active","name":"TryAgain","active":true)",
         R"("ev":"ui.click","id":"tryAgain")",
     }},
    {"Past3_After4",
     "Past3_After4_Caught.input",
     18,
     {"Past3_After4", "Past3_After4"},
     {
         R"("ev":"object.active","name":"Shadow","active":true)",
         R"("ev":"object.active","name":"GameOver","active":true)",
         R"("ev":"camera.view","camera":"KillCamera")",
         R"("ev":"input","verb":"key","arg":"space")",
         R"("ev":"clip.event","object":"FadePanel","clip":"FadeOut_D4","function":"LoadScene")",
     }},
    {"Floor1_After",
     "Floor1_After_ToFloor2.input",
     8,
     {"Floor1_After", "Floor2_After"},
     {
         R"("ev":"object.active","name":"UpHint","active":true)",
         R"("ev":"object.active","name":"UpHint","active":false)",
         R"("ev":"object.active","name":"Loading","active":true)",
         R"("ev":"scene.request","name":"Floor2_After")",
         R"("ev":"object.active","name":"ChapterCaption","active":true)",
     }},
    {"Main",
     "Main_ToFloor1.input",
     11,
     {"Main", "Floor1"},
     {
         R"("ev":"object.active","name":"FloorPanel","active":true)",
         R"("ev":"ui.click","id":"floor1")",
         R"("ev":"scene.request","name":"Floor1")",
         R"("ev":"object.active","name":"BackHint","active":true)",
     }},
    {"Main",
     "Main.input",
     60,
     {"Main", "Floor4_New"},
     {
         R"("ev":"object.active","name":"FirstPersonCharacter","active":false)",
         R"("ev":"object.active","name":"MoveControls","active":false)",
         R"("ev":"story.start","object":"WakeStarter")",
         R"("ev":"camera.view","camera":"WakeCamera")",
         R"("t":1.03)",
         R"("ev":"clip.play","object":"Eyelids","clip":"eyes")",
         R"("ev":"object.active","name":"WakeCaption1","active":true)",
         R"("ev":"object.active","name":"WakeCaption2","active":true)",
         R"("ev":"clip.play","object":"WakeCamera","clip":"eye2")",
         R"("ev":"object.active","name":"WakeCaption3","active":true)",
         R"("ev":"clip.play","object":"StandWhite","clip":"change")",
         R"("t":41.5)",
         R"("ev":"object.active","name":"WakeCaption4","active":true)",
         R"("ev":"object.active","name":"FirstPersonCharacter","active":true)",
         R"("ev":"object.active","name":"MoveControls","active":true)",
         R"("ev":"object.active","name":"DeskLamp","active":true)",
         R"("ev":"camera.view","camera":"FirstPersonCharacter")",
         R"("t":47.5)",
         R"("ev":"object.active","name":"WakeCaption4","active":false)",
         R"("ev":"story.end","object":"WakeStarter")",
         R"("ev":"object.active","name":"Key","active":false)",
         R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_34")",
         R"("ev":"scene.request","name":"Floor4_New")",
     }},
    {"Floor1",
     "Floor1_Story.input",
     78,
     {"Floor1", "Floor2"},
     {
         R"("ev":"story.start","object":"FloorStory")",
         R"("t":1.01)",
         R"("ev":"object.active","name":"PlotCaption0","active":true)",
         R"("ev":"object.active","name":"PlotCaption0","active":false)",
         R"("ev":"object.active","name":"PlotCaption6","active":true)",
         R"("ev":"object.active","name":"PlotCaption6","active":false)",
         R"("t":51.03)",
         R"("ev":"clip.play","object":"Darken","clip":"Lv1WhiteToBlack")",
         R"("ev":"object.active","name":"PlotCaption7","active":true)",
         R"("ev":"object.active","name":"PlotCaption9","active":false)",
         R"("ev":"story.end","object":"FloorStory")",
         R"("t":71.03)",
         R"("ev":"object.active","name":"PlotCaption10","active":true)",
         R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_12")",
         R"("ev":"scene.request","name":"Floor2")",
     }},
    {"Floor3",
     "Floor3_Girl.input",
     254,
     {"Floor3", "Past"},
     {
         R"("ev":"object.active","name":"GirlHint","active":true)",
         R"("ev":"object.active","name":"GirlSelect","active":true)",
         R"("ev":"object.active","name":"GirlSelect","active":false)",
         R"("ev":"story.start","object":"GirlZone")",
         R"("ev":"clip.play","object":"GirlBlink","clip":"a1")",
         R"("ev":"object.active","name":"FirstPersonCharacter","active":false)",
         R"("ev":"object.active","name":"MemoryRoom9","active":true)",
         R"("ev":"object.active","name":"GirlLetterbox","active":true)",
         R"("ev":"object.active","name":"MemoryMusic","active":true)",
         R"("ev":"camera.view","camera":"MemoryCamera")",
         R"("ev":"object.active","name":"Girl_c1","active":true)",
         R"("ev":"object.active","name":"Girl_c9","active":true)",
         R"("ev":"animator.set","object":"MemoryGirl","param":"Idle","value":true)",
         R"("ev":"object.active","name":"Girl_c19","active":true)",
         R"("ev":"object.active","name":"LittleMask","active":true)",
         R"("ev":"camera.view","camera":"MaskCamera")",
         R"("ev":"object.active","name":"Girl_c31","active":true)",
         R"("ev":"clip.play","object":"GirlBlink","clip":"a1")",
         R"("ev":"object.active","name":"HerComb","active":true)",
         R"("ev":"object.active","name":"Girl_cc4","active":true)",
         R"("ev":"clip.play","object":"GirlDark","clip":"Lv1WhiteToBlack")",
         R"("ev":"object.active","name":"Girl_c35","active":true)",
         R"("ev":"story.end","object":"GirlZone")",
         R"("ev":"object.active","name":"Girl_c36","active":true)",
         R"("ev":"scene.request","name":"Past")",
     }},
    {"OutSide",
     "OutSide_Boy.input",
     182,
     {"OutSide", "OutSide2"},
     {
         R"("ev":"object.active","name":"BoyHint","active":true)",
         R"("ev":"object.active","name":"BoySelect","active":true)",
         R"("ev":"story.start","object":"BoyZone")",
         R"("ev":"clip.play","object":"BoyBlink","clip":"a1")",
         R"("ev":"object.active","name":"FirstPersonCharacter","active":false)",
         R"("ev":"object.active","name":"MemoryLane","active":true)",
         R"("ev":"object.active","name":"LaneMusic","active":true)",
         R"("ev":"object.active","name":"MoveControls","active":false)",
         R"("ev":"camera.view","camera":"LaneCamera")",
         R"("ev":"object.active","name":"Boy_c1","active":true)",
         R"("ev":"animator.set","object":"RoadsideBoy","param":"back","value":true)",
         R"("ev":"animator.set","object":"RoadsideBoy","param":"idle","value":true)",
         R"("ev":"animator.set","object":"RoadsideBoy","param":"back","value":false)",
         R"("ev":"object.active","name":"Boy_c13","active":true)",
         R"("ev":"object.active","name":"GirlAtTheGlass","active":true)",
         R"("ev":"camera.view","camera":"WindowCamera")",
         R"("ev":"object.active","name":"Boy_c25","active":true)",
         R"("ev":"object.active","name":"ThingAtTheGlass","active":true)",
         R"("ev":"object.active","name":"Boy_c29","active":true)",
         R"("ev":"clip.play","object":"BoyFade","clip":"BW2")",
         R"("ev":"story.end","object":"BoyZone")",
         R"("ev":"object.active","name":"RoadsideBoy","active":false)",
         R"("ev":"object.active","name":"MoveControls","active":true)",
         R"("ev":"object.active","name":"FirstPersonCharacter","active":true)",
         R"("ev":"object.active","name":"CapOnFencePost","active":true)",
         R"("ev":"object.active","name":"AfterCalm","active":true)",
         R"("ev":"camera.view","camera":"FirstPersonCharacter")",
         R"("ev":"clip.play","object":"Player","clip":"twirl")",
         R"("ev":"scene.request","name":"OutSide2")",
     }},
    {"Floor2_After",
     "Floor2_After_Revolver.input",
     33,
     {"Floor2_After", "Floor1_After"},
     {
         R"("ev":"object.active","name":"LockerHint","active":true)",
         R"("ev":"object.active","name":"Revolver","active":true)",
         R"("ev":"animator.set","object":"Revolver","param":"shoot","value":true)",
         R"("msg":"Hit Enemy")",
         R"("ev":"sound.play","object":"Revolver","clip":"gunshot")",
         R"("msg":"Hit Enemy")",
         R"("msg":"Hit Enemy")",
         R"("ev":"sound.play","object":"CharredFigure","clip":"scream")",
         R"("ev":"particles.play","object":"AshBurst")",
         R"("ev":"animator.set","object":"Revolver","param":"reload","value":true)",
         R"("ev":"sound.play","object":"Revolver","clip":"p2Reload")",
         R"("ev":"object.destroyed","name":"CharredFigure")",
         R"("ev":"animator.set","object":"StairDoorLeaf","param":"open","value":true)",
         R"("ev":"scene.request","name":"Floor1_After")",
     }},
};

class LevelFScripts : public ::testing::TestWithParam<LevelFRun> {};

TEST_P(LevelFScripts, PlaysItsRouteFromItsStartToTheNextLevel) {
    const LevelFRun& run = GetParam();
    const Lines trace = levels_fixture::playScript(run.scene, run.input, run.seconds, run.allowedError);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), run.loaded);
    levels_fixture::expectInOrder(trace, run.events);
}

INSTANTIATE_TEST_SUITE_P(Routes, LevelFScripts, ::testing::ValuesIn(kRuns), [](const auto& info) {
    std::string name = info.param.input;
    name = name.substr(0, name.find('.'));
    return name;
});

}  // namespace

namespace {

using FloorStory = levels_fixture::LevelWorld;
using GirlsMemory = levels_fixture::LevelWorld;
using BoysMemory = levels_fixture::LevelWorld;
using Revolver = levels_fixture::LevelWorld;

// The revolver is not in hand until the locker; then each round shows on its read-out, two rounds leave
// the charred figure standing, the third puts it down (gone a second later), and R refills the cylinder
// from the rounds carried.
TEST_F(Revolver, ComesToHandAtTheLockerAndItsThirdRoundPutsTheCharredFigureDown) {
    start("Floor2_After");
    engine::GameObject* gun = byId("revolver");
    ASSERT_NE(gun, nullptr);
    auto text = [&](const char* id) { return byId(id)->getComponent<engine::ui::Text>()->text; };
    teleport({0.2f, 1.0f, 25.5f});
    tap("E");
    EXPECT_FALSE(gun->activeSelf());
    EXPECT_FALSE(traced(R"("msg":"Hit Enemy")"));
    teleport({-6.6f, 1.0f, 13.2f});
    world.frames(2);  // the locker's step runs the frame after the player walks up to it
    EXPECT_TRUE(gun->activeSelf());
    teleport({0.2f, 1.0f, 25.5f});
    for (int shot = 1; shot <= 2; ++shot) {
        tap("E");
        world.seconds(0.4);
    }
    EXPECT_EQ(text("ammoCurrent"), "4");
    world.seconds(1.5);
    ASSERT_NE(byId("charred"), nullptr);
    EXPECT_FALSE(traced(R"("ev":"particles.play","object":"AshBurst")"));
    tap("E");
    EXPECT_EQ(text("ammoCurrent"), "3");
    EXPECT_TRUE(traced(R"("ev":"particles.play","object":"AshBurst")"));
    world.seconds(1.2);
    EXPECT_EQ(byId("charred"), nullptr);
    tap("R");
    world.seconds(2.8);
    EXPECT_EQ(text("ammoCurrent"), "6");
    EXPECT_EQ(text("ammoCarried"), "21");
}

// Leave puts the garden at once into the state his memory ends in: he is gone, his cap is on the post,
// the controls and the calm are on; no memory has played and the player walks on to the red step.
TEST_F(BoysMemory, LeavePutsTheGardenStraightIntoTheStateHisMemoryEndsIn) {
    start("OutSide");
    engine::GameObject* boy = byId("boy");
    engine::GameObject* cap = byId("boyCap");
    engine::GameObject* calm = byId("boyAfter");
    ASSERT_NE(boy, nullptr);
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(calm, nullptr);
    EXPECT_TRUE(boy->activeSelf());
    EXPECT_FALSE(cap->activeSelf());
    EXPECT_FALSE(calm->activeSelf());
    teleport({4.0f, 1.0f, 6.0f});
    tap("E");
    EXPECT_TRUE(byId("boySelect")->activeSelf());
    tap("exit");
    EXPECT_FALSE(byId("boySelect")->activeSelf());
    EXPECT_FALSE(boy->activeSelf());
    EXPECT_TRUE(cap->activeSelf());
    EXPECT_TRUE(calm->activeSelf());
    EXPECT_FALSE(byId("boyNight")->activeSelf());
    EXPECT_TRUE(byId("cam")->activeSelf());
    EXPECT_TRUE(byId("mobile1")->activeSelf());
    EXPECT_FALSE(traced(R"("ev":"story.start","object":"BoyZone")"));
    EXPECT_EQ(world.scene().name(), "OutSide");
}

// Her memory is offered only beside her; each E by her toggles the menu, and Leave takes the player to
// the house at once with the memory's last line up in that frame.
TEST_F(GirlsMemory, IsOfferedOnlyBesideHerAndLeaveGoesStraightToTheHouse) {
    start("Floor3");
    engine::GameObject* select = byId("girlSelect");
    engine::GameObject* last = byId("girl_c36");
    ASSERT_NE(select, nullptr);
    ASSERT_NE(last, nullptr);
    teleport({0.0f, 1.0f, 4.0f});  // off the landing, short of her
    tap("E");
    EXPECT_FALSE(select->activeSelf());
    EXPECT_EQ(world.scene().name(), "Floor3");
    teleport({0.9f, 1.0f, 6.6f});
    tap("E");
    EXPECT_TRUE(select->activeSelf());
    tap("E");
    EXPECT_FALSE(select->activeSelf());
    tap("E");
    EXPECT_TRUE(select->activeSelf());
    EXPECT_FALSE(last->activeSelf());
    const std::size_t from = world.trace().size();
    world.input().tapButton("exit");
    world.frames(1);
    EXPECT_TRUE(traced(R"("ev":"object.active","name":"Girl_c36","active":true)", from));
    EXPECT_TRUE(traced(R"("ev":"scene.request","name":"Past")", from));
    EXPECT_FALSE(traced(R"("ev":"story.start","object":"GirlZone")"));
    world.frames(1);
    EXPECT_EQ(world.scene().name(), "Past");
}

// The first floor's last line comes only with the closing fade, and the floor stays the first floor
// until that fade ends, wherever the player walks meanwhile.
TEST_F(FloorStory, TheLastLineWaitsForTheClosingFadeWhichTakesThePlayerUpToTheSecondFloor) {
    start("Floor1");
    engine::GameObject* last = byId("plot10");
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->activeSelf());
    world.seconds(50.5);
    EXPECT_FALSE(last->activeSelf());
    EXPECT_FALSE(traced(R"("clip":"Lv1WhiteToBlack")"));
    teleport({0, 1.0, 24});  // into the ward
    world.seconds(1.0);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"Darken","clip":"Lv1WhiteToBlack")"));
    world.seconds(19.0);
    EXPECT_FALSE(last->activeSelf());
    EXPECT_FALSE(traced(R"("clip":"FadeOut_12")"));
    world.seconds(1.0);
    EXPECT_EQ(world.scene().name(), "Floor1");
    EXPECT_TRUE(last->activeSelf());
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_12")"));
    world.seconds(1.2);
    EXPECT_EQ(world.scene().name(), "Floor2");
}

}  // namespace
