// The side exits and continue screens of the dreams, the cemetery, the mountain, the houses and the third
// floor: each walked to by its script and taken with a player's inputs, through its zone and fade (where it
// has one) to the scene it leads to; and the stairs down that stay shut without the stairwell key.

#include "engine/input/input.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

struct ExitCase {
    const char* scene;
    const char* input;
    double seconds;
    const char* zone;  // the trigger the player enters ("" for none)
    const char* step;  // what the exit shows or plays after the entry (its fade clip), "" for a direct load
    const char* to;
};

class PlacedExits : public ::testing::TestWithParam<ExitCase> {};

TEST_P(PlacedExits, WalkedToAndTakenLoadsItsScene) {
    const ExitCase& c = GetParam();
    const Lines trace = levels_fixture::playScript(c.scene, c.input, c.seconds);
    Lines steps;
    if (*c.zone)
        steps.push_back(std::string(R"("ev":"trigger.enter","trigger":")") + c.zone +
                        R"(","other":"Player")");
    if (*c.step) steps.push_back(c.step);
    steps.push_back(std::string(R"("ev":"scene.request","name":")") + c.to + "\"");
    levels_fixture::expectInOrder(trace, steps);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), (Lines{c.scene, c.to}));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PlacedExits,
    ::testing::Values(
        // overlay exits (toPast3_AfterNew, toPast3_After2, _After3, _After5, _After6): EE in the zone
        ExitCase{"Past3", "Past3_Tomb.input", 10, "TombExit", "", "Past3_After"},
        ExitCase{"Past3_After", "Past3_After_SideDoor.input", 9, "SideExit", "", "Past3_After2"},
        ExitCase{"Past3_After2", "Past3_After2_Crack.input", 12, "CrackExit", "", "Past3_After3"},
        ExitCase{"Past3_After4", "Past3_After4_SideGate.input", 12, "SideGateExit", "", "Past3_After5"},
        ExitCase{"Past3_After5", "Past3_After5_Gap.input", 10, "GapExit", "", "Past3_After6"},
        // twirl exits (cemeteryToHouse, mountainToCemetery, d3ToD4): key E, the fade 3 s after the entry
        ExitCase{"Past3", "Past3_ToHouse.input", 16, "GateExit",
                 R"("ev":"clip.play","object":"HouseFadePanel","clip":"FadeOut_CH")", "OutSide"},
        ExitCase{"OutSide2", "OutSide2_Cairn.input", 12, "CairnExit",
                 R"("ev":"clip.play","object":"CemeteryFadePanel","clip":"FadeOut_mt")", "Past3"},
        ExitCase{"Past3_After3", "Past3_After3_Mark.input", 12, "MarkExit",
                 R"("ev":"clip.play","object":"DreamFadePanel","clip":"FadeOut_d3d4")", "Past3_After4"},
        // continue screens (fade2_nonKey_backCemetery, _backBasement, _Mountain, _StoryToMain, _backCave,
        // d35ToD4): shown in their spot, Space goes on
        ExitCase{"Past3_After", "Past3_After_Wake.input", 9, "WakeSpot",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_DC")", "Past3"},
        ExitCase{"Past3_After2", "Past3_After2_Wake.input", 12, "WakeSpot",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_Dbasement")", "Past2"},
        ExitCase{"Past3_After7", "Past3_After7_Snow.input", 9, "SnowSpot",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_dm")", "OutSide2"},
        ExitCase{"Past3_After8", "Past3_After8_StoryEnd.input", 9, "StoryEndSpot",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_SM")", "Main"},
        ExitCase{"Past", "Past_Cave.input", 9, "CaveSpot",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_Dcave")", "Floor3"},
        ExitCase{"Past3_After3", "Past3_After3_Thin.input", 12, "ThinSpot",
                 R"("ev":"clip.play","object":"DreamFadePanel","clip":"FadeOut_d35d4")", "Past3_After4"},
        // fade exits in zones (fade2_nonKey_ToHouse, fade2_nonKey, fade2_nonKey_ToAltar,
        // fade2_needKey_BackToLv1 with the key taken)
        ExitCase{"Past_After", "Past_After_SideDoor.input", 9, "SideExit",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_56")", "Past"},
        ExitCase{"Floor3_After2", "Floor3_After2_LiftDown.input", 9, "LiftDown",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_01")", "Floor1_New"},
        ExitCase{"Floor3_After2", "Floor3_After2_LiftUp.input", 9, "LiftUp",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_45")", "Main"},
        ExitCase{"Floor3_After2", "Floor3_After2_Down.input", 29, "DownExit",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_B1")", "Floor1_New"},
        // the cave's game-over display (fade2_nonKey_D0): Space asks for the cave's death fade again
        ExitCase{"Floor3", "Floor3_Caught_Space.input", 20, "",
                 R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_caveD")", "Floor3"},
        // the fourth story's ending screen (fourStoryEndingContinue): up in its spot, Continue goes on
        ExitCase{"Past3_After9", "Past3_After9_StoryEnd.input", 8, "StoryEndSpot",
                 R"("ev":"object.active","name":"StoryEnd","active":true)", "OutSide2"}),
    [](const ::testing::TestParamInfo<ExitCase>& i) {
        std::string n = i.param.input;
        return n.substr(0, n.find('.'));
    });

struct PlacedExitsWorld : levels_fixture::LevelWorld {};

// The stairs down to the first floor share the stairwell's key: without it key E at the door does nothing,
// and its door and sign stay.
TEST_F(PlacedExitsWorld, TheStairsDownStayShutWithoutTheStairwellKey) {
    start("Floor3_After2");
    teleport({-1.2f, 1.0f, 33.0f});
    ASSERT_TRUE(byId("downHint")->activeInHierarchy()) << "the stairs' hint is up in the zone";
    const std::size_t from = world.trace().size();
    world.input().tapKey(engine::Key::E);
    world.seconds(1.5);
    EXPECT_FALSE(traced(R"("clip":"FadeOut_B1")", from));
    EXPECT_EQ(world.scene().name(), "Floor3_After2");
    EXPECT_TRUE(byId("downDoor")->activeSelf());
    EXPECT_TRUE(byId("downSign")->activeSelf());
}

}  // namespace
