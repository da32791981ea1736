// The whole game in one process, as a player meets it: from the title, each scene's own input script
// plays from the frame after that scene loaded, and the next script takes over when the next scene
// loads, which must be the scene the route names next. Statics (keys, charms, run speed) carry over
// from scene to scene as in play. Each death and restart path is played once on the way.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/input_script.h"
#include "game/common/shared_statics.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

/// One scene of a route and the script that plays it ("" for the route's last scene: arriving ends it).
struct Leg {
    const char* scene;
    const char* input;
};

/// A level script without its `quit` lines: in a chain the next scene's load, not the script, ends it.
std::optional<engine::InputScript> legScript(const std::string& input) {
    std::ifstream f(levels_fixture::scenesDir() + "/" + input);
    std::ostringstream kept;
    static const std::regex quit(R"(^\s*\+?[0-9.]+\s+quit\b.*)");
    for (std::string l; std::getline(f, l);) kept << (std::regex_match(l, quit) ? "" : l) << '\n';
    std::string err;
    auto s = engine::InputScript::parse(kept.str(), &err);
    EXPECT_TRUE(s) << input << ": " << err;
    return s;
}

struct WholeGame : ::testing::Test {
    testing_support::World world{
        testing_support::WorldOptions{levels_fixture::scenesDir(), levels_fixture::newGame, ""}};

    /// Plays `route` from its first scene; at most `seconds` of game time for the whole route. The shown
    /// texts are checked on every screen shape as they change (layout_check).
    void play(const std::vector<Leg>& route, double seconds) {
        ASSERT_TRUE(world.load(route[0].scene));
        Lines loaded{route[0].scene};
        std::size_t leg = 0, seen = world.trace().size();
        std::optional<engine::InputScript> script = legScript(route[0].input);
        long frame = 0, legStart = 0;
        const long frames = static_cast<long>(seconds * 60);
        layout_check::Watcher watch(std::string("the route from ") + route[0].scene);
        for (; frame < frames && leg + 1 < route.size(); ++frame) {
            if (script) script->apply(world.engine(), double(frame - legStart) / 60.0);
            world.frames(1);
            watch.afterFrame(world.engine());
            for (; seen < world.trace().size(); ++seen) {
                const std::string& l = world.trace()[seen];
                if (l.find(R"("ev":"scene.loaded")") == std::string::npos) continue;
                const Lines name = levels_fixture::loadedScenes({l});
                loaded.push_back(name[0]);
                ASSERT_EQ(name[0], route[++leg].scene)
                    << "leg " << leg << " of the route, after " << route[leg - 1].input;
                script.reset();
                if (*route[leg].input) script = legScript(route[leg].input);
                legStart = frame + 1;
                if (leg + 1 == route.size()) break;
            }
        }
        Lines expected;
        for (const Leg& l : route) expected.push_back(l.scene);
        EXPECT_EQ(loaded, expected) << "the scene switches in order, within " << seconds << " s";
        RecordProperty("game_seconds", std::to_string(frame / 60));
    }
    /// No stuck walk and no error line but the known faults `allowed`.
    void expectClean(const Lines& allowed = {}) {
        for (const std::string& l : world.trace()) {
            EXPECT_EQ(l.find(R"("ev":"walk.stuck")"), std::string::npos) << l;
            EXPECT_EQ(l.find(R"("ev":"look.stuck")"), std::string::npos) << l;
        }
        for (const std::string& l : levels_fixture::errorLines(world.trace())) {
            bool known = false;
            for (const std::string& a : allowed) known = known || l.find(a) != std::string::npos;
            EXPECT_TRUE(known) << l;
        }
    }
};

// Down the floors and into her memories: the cave's bite and its death fade, her touch and Try again,
// the third floor's ending screen and its Continue, the forest's ending screen and its Continue, out
// of the forest to the first floor, whose lift goes up to the finale: its story's ending screen and
// its Title go back to the title.
TEST_F(WholeGame, TheFloorsAndHerMemoriesFromTheTitleToTheFinaleAndBack) {
    play({{"MainTitle_Hospital", "MainTitle_Hospital.input"},
          {"Main", "Main.input"},
          {"Floor4_New", "Floor4_New.input"},
          {"Floor3", "Floor3_Caught.input"},
          {"Floor3", "Floor3.input"},
          {"Past", "Past.input"},
          {"Past_After", "Past_After_Caught.input"},
          {"Past_After", "Past_After.input"},
          {"Floor3_After", "Floor3_After.input"},
          {"Floor3_After2", "Floor3_After2.input"},
          {"Floor2", "Floor2.input"},
          {"Past2", "Past2.input"},
          {"Past2_After", "Past2_After.input"},
          {"Past2_After2", "Past2_After2.input"},
          {"Floor1_New", "Floor1_New_ToFinal.input"},
          {"FinalStory1", "FinalStory1.input"},
          {"MainTitle_Hospital", ""}},
         1200);
    levels_fixture::expectInOrder(world.trace(),
                                  {
                                      R"("ev":"clip.play","object":"DeathFadePanel","clip":"FadeOut_caveD")",
                                      R"("ev":"scene.loaded","name":"Floor3")",
                                      R"("ev":"object.active","name":"TryAgain","active":true)",
                                      R"("ev":"ui.click","id":"tryAgain")",
                                      R"("ev":"scene.loaded","name":"Past_After")",
                                      R"("ev":"ui.click","id":"continue")",
                                      R"("ev":"scene.loaded","name":"Floor3_After2")",
                                      R"("ev":"ui.click","id":"continueButton")",
                                      R"("ev":"scene.loaded","name":"Past2_After2")",
                                      R"("ev":"scene.loaded","name":"FinalStory1")",
                                      R"("ev":"story.end","object":"WardFiveDoorZone")",
                                      R"("ev":"ui.click","id":"toTitleEnd")",
                                  });
    expectClean();
}

// Through the fourth floor's far door into the dreams: the ghost king's story to its ending screen and
// Continue, the shadow's touch and the game-over display's Space, the door of light to the first floor,
// its staff stairs up and down again, out of the hospital, up the mountain and back to the cemetery:
// where this way ends.
TEST_F(WholeGame, TheDreamsFromTheTitleToTheCemeteryAgain) {
    play({{"MainTitle_Hospital", "MainTitle_Hospital.input"},
          {"Main", "Main.input"},
          {"Floor4_New", "Floor4_New_ToPast3.input"},
          {"Past3", "Past3.input"},
          {"Past3_After", "Past3_After.input"},
          {"Past3_After2", "Past3_After2.input"},
          {"Past3_After3", "Past3_After3.input"},
          {"Past3_After4", "Past3_After4_Caught.input"},
          {"Past3_After4", "Past3_After4.input"},
          {"Past3_After5", "Past3_After5.input"},
          {"Past3_After6", "Past3_After6.input"},
          {"Floor1_After", "Floor1_After_ToFloor2.input"},
          {"Floor2_After", "Floor2_After.input"},
          {"Floor1_After", "Floor1_After.input"},
          {"OutSide", "OutSide.input"},
          {"OutSide2", "OutSide2.input"},
          {"Past3", ""}},
         1000);
    levels_fixture::expectInOrder(world.trace(),
                                  {
                                      R"("ev":"ui.click","id":"continue")",
                                      R"("ev":"scene.loaded","name":"Past3_After4")",
                                      R"("ev":"object.active","name":"GameOver","active":true)",
                                      R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_D4")",
                                      R"("ev":"scene.loaded","name":"Past3_After4")",
                                      R"("ev":"scene.loaded","name":"Floor1_After")",
                                  });
    expectClean();
}

// The lifts and the dreams aside: the fifth floor's service lift down to the first floor and its lift
// back up, the fourth floor's far door, the dreams to the sixth, its boat to the dreams aside and their
// door of light to the first floor, up its staff stairs to the officer's revolver and the charred figure
// and down again, out past the boy's memory, up the mountain and back to the cemetery.
TEST_F(WholeGame, TheLiftsAndTheDreamsAsideFromTheTitleToTheCemeteryAgain) {
    play({{"MainTitle_Hospital", "MainTitle_Hospital.input"},
          {"Main", "Main_ToFloor1.input"},
          {"Floor1", "Floor1.input"},
          {"Main", "Main.input"},
          {"Floor4_New", "Floor4_New_ToPast3.input"},
          {"Past3", "Past3.input"},
          {"Past3_After", "Past3_After.input"},
          {"Past3_After2", "Past3_After2.input"},
          {"Past3_After3", "Past3_After3.input"},
          {"Past3_After4", "Past3_After4.input"},
          {"Past3_After5", "Past3_After5.input"},
          {"Past3_After6", "Past3_After6_Boat.input"},
          {"Past3_After6_5", "Past3_After6_5.input"},
          {"Past3_After7", "Past3_After7.input"},
          {"Past3_After8", "Past3_After8.input"},
          {"Past3_After9", "Past3_After9.input"},
          {"Floor1_After", "Floor1_After_ToFloor2.input"},
          {"Floor2_After", "Floor2_After_Revolver.input"},
          {"Floor1_After", "Floor1_After.input"},
          {"OutSide", "OutSide_Boy.input"},
          {"OutSide2", "OutSide2.input"},
          {"Past3", ""}},
         1300);
    levels_fixture::expectInOrder(world.trace(),
                                  {
                                      R"("ev":"ui.click","id":"floor1")",
                                      R"("ev":"scene.loaded","name":"Floor1")",
                                      R"("ev":"ui.click","id":"floor5")",
                                      R"("ev":"scene.loaded","name":"Main")",
                                      R"("ev":"scene.loaded","name":"Past3_After6_5")",
                                      R"("ev":"scene.loaded","name":"Floor2_After")",
                                      R"("ev":"object.active","name":"Revolver","active":true)",
                                      R"("msg":"Hit Enemy")",
                                      R"("ev":"scene.loaded","name":"Floor1_After")",
                                      R"("ev":"story.end","object":"BoyZone")",
                                  });
    expectClean();
}

// The first floor's story as the lift finds it, to the second floor and into the forest, its ending
// screen and Continue, out of it to the first floor, whose basement leads back into the forest.
TEST_F(WholeGame, TheFirstFloorsStoryFromTheTitleToTheForestAgain) {
    play({{"MainTitle_Hospital", "MainTitle_Hospital.input"},
          {"Main", "Main_ToFloor1.input"},
          {"Floor1", "Floor1_Story.input"},
          {"Floor2", "Floor2.input"},
          {"Past2", "Past2.input"},
          {"Past2_After", "Past2_After.input"},
          {"Past2_After2", "Past2_After2.input"},
          {"Floor1_New", "Floor1_New.input"},
          {"Past2", ""}},
         700);
    levels_fixture::expectInOrder(world.trace(), {
                                                     R"("ev":"scene.loaded","name":"Floor2")",
                                                     R"("ev":"ui.click","id":"continueButton")",
                                                     R"("ev":"scene.loaded","name":"Past2_After2")",
                                                 });
    expectClean();
}

// Halfway down the third floor's corridor, her memory: Listen to its end, and the house with the red door.
TEST_F(WholeGame, TheGirlsMemoryOnTheThirdFloorFromTheTitleToTheHouse) {
    play({{"MainTitle_Hospital", "MainTitle_Hospital.input"},
          {"Main", "Main.input"},
          {"Floor4_New", "Floor4_New.input"},
          {"Floor3", "Floor3_Girl.input"},
          {"Past", ""}},
         400);
    levels_fixture::expectInOrder(world.trace(),
                                  {
                                      R"("ev":"scene.loaded","name":"Floor3")",
                                      R"("ev":"story.start","object":"GirlZone")",
                                      R"("ev":"object.active","name":"LittleMask","active":true)",
                                      R"("ev":"scene.loaded","name":"Past")",
                                  });
    expectClean();
}

// The title's Chapters, the chapter menu's "The hall of doors", down the hall to Ward Five's door and
// the finale behind the loading screen.
TEST_F(WholeGame, TheHallOfDoorsFromTheTitlesChaptersToTheFinale) {
    play({{"MainTitle_Hospital", "MainTitle_Hospital_Chapters.input"},
          {"Memoirs", "Memoirs_Hall.input"},
          {"ChapterHall", "ChapterHall.input"},
          {"FinalStory1", ""}},
         60);
    levels_fixture::expectInOrder(world.trace(),
                                  {
                                      R"("ev":"ui.click","id":"chapters")",
                                      R"("ev":"ui.click","id":"ch_hall")",
                                      R"("ev":"scene.loaded","name":"ChapterHall")",
                                      R"("ev":"trigger.enter","trigger":"Checkpoint","other":"Player")",
                                      R"("ev":"object.active","name":"LoadingScreen","active":true)",
                                      R"("ev":"scene.loaded","name":"FinalStory1")",
                                  });
    expectClean();
}

// A route ends with what its play left in the statics (four charms, a run speed of 15, a kill): a game
// started after it in the same process starts as a new run of the game does, or the forest would open
// its bramble gate at the first frame for charms never taken.
TEST(NewGame, StartsWithTheStaticsOfANewRunWhateverAnEarlierGameLeft) {
    auto leftOver = [] {
        game::ScoreCounter::theScore = 4;
        game::KillCounter::theScore = 1;
        game::SharedRunSpeed::m_RunSpeed = 15.f;
        game::HidingFlag::hiding = true;
        game::PauseFlag::GameIsPaused = true;
    };
    auto expectFresh = [] {
        EXPECT_EQ(game::ScoreCounter::theScore, 0);
        EXPECT_EQ(game::KillCounter::theScore, 0);
        EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 8.f);
        EXPECT_FALSE(game::HidingFlag::hiding);
        EXPECT_FALSE(game::PauseFlag::GameIsPaused);
    };
    leftOver();
    {
        testing_support::World world{
            testing_support::WorldOptions{levels_fixture::scenesDir(), levels_fixture::newGame, ""}};
        expectFresh();
        ASSERT_TRUE(world.load("Past2"));
        world.frames(2);
        EXPECT_FALSE(world.scene().findByFileId("exitZone")->activeSelf())
            << "no charm taken: the gate holds";
        EXPECT_FALSE(world.scene().findByFileId("pathLights")->activeSelf());
    }
    leftOver();
    testing_support::TempDir dir;
    engine::Runtime rt(levels_fixture::gameOptions(dir.path()));  // the headless runner's way in
    expectFresh();
}

}  // namespace
