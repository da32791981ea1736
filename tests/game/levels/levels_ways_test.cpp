// The title's volume settings, and ways into the finale and the chapter hall from play: the first floor's
// lift goes up to the finale (toFinal) when the player steps back into it, with its hint out of the lift and
// the white flood; the chapter menu's "The hall of doors" walks to the chapters instead.

#include "engine/audio/audio_mixer.h"
#include "engine/ui/components.h"
#include "game/common/shared_statics.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

TEST(FinaleLift, StepsBackIntoTheFirstFloorsLiftAndGoesUpToTheFinale) {
    const Lines trace = levels_fixture::playScript("Floor1_New", "Floor1_New_ToFinal.input", 8);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), (Lines{"Floor1_New", "FinalStory1"}));
    levels_fixture::expectInOrder(trace,
                                  {
                                      R"("ev":"object.active","name":"LiftHint","active":true)",
                                      R"("ev":"trigger.enter","trigger":"LiftUp","other":"Player")",
                                      R"("ev":"story.start","object":"LiftUp")",
                                      R"("ev":"clip.play","object":"WhiteOut","clip":"toWhite")",
                                      R"("ev":"sound.play","object":"LiftUp","clip":"ding","oneShot":true)",
                                      R"("ev":"scene.request","name":"FinalStory1")",
                                  });
    EXPECT_TRUE(levels_fixture::errorLines(trace).empty());
}

struct Ways : levels_fixture::LevelWorld {};

TEST_F(Ways, TheLiftLoadsTheFinaleFiveAndAHalfSecondsAfterTheStepWhateverThePlayerDoes) {
    start("Floor1_New");
    EXPECT_TRUE(byId("liftHint")->activeInHierarchy()) << "out of the lift, its hint";
    world.input().setAxis("Vertical", -1);
    std::size_t entry = 0;
    for (int i = 0; i < 120 && !entry; ++i) {
        world.frames(1);
        if (traced(R"("trigger.enter","trigger":"LiftUp")")) entry = world.trace().size();
    }
    ASSERT_NE(entry, 0u);
    const double t0 = world.time();
    world.input().setAxis("Vertical", 1);  // walking away again changes nothing
    world.seconds(5.3);
    EXPECT_EQ(world.scene().name(), "Floor1_New");
    auto* white = byId("whiteOut")->getComponent<engine::ui::Image>();
    EXPECT_GT(white->color().a, 0.9f) << "the view has flooded white";
    world.seconds(5.6 - (world.time() - t0));
    EXPECT_EQ(world.scene().name(), "FinalStory1");
}

TEST_F(Ways, TheChapterMenusHallButtonWalksToTheChapters) {
    start("Memoirs");
    world.input().click("ch_hall");
    world.frames(2);
    EXPECT_EQ(world.scene().name(), "ChapterHall");
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Ways, TheTitlesSettingsSlidersSetTheMixersVolumesAsTheyMove) {
    start("MainTitle_Hospital");
    expectSlidersSetTheMixer({{"masterVolume", "MasterVolume", -10.f},
                              {"musicVolume", "MusicVolume", -40.f},
                              {"effectsVolume", "SoundEffectVolume", -2.5f}});
    EXPECT_EQ(world.errors(), 0);
}

// The first dream "makes you run": its player runs at the shared run speed, before the zone that says so
// and after it, and a later change of that speed reaches it.
TEST_F(Ways, TheFirstDreamsPlayerRunsAtTheSharedRunSpeed) {
    start("Past3_After");
    const float before = walkFor({0, 1, 1.5f}, 0.5) - 1.5f;
    EXPECT_NEAR(before / 0.5f, game::SharedRunSpeed::m_RunSpeed, 1.0f) << "before the zone";
    EXPECT_GT(before / 0.5f, 6.f) << "not the walking speed of 3";
    world.seconds(0.5);
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 8.f) << "the zone set it";
    game::SharedRunSpeed::m_RunSpeed = 15.f;
    const float from = byId("player")->transform().position().z;
    world.input().setAxis("Vertical", 1);
    world.seconds(0.3);
    world.input().setAxis("Vertical", 0);
    EXPECT_GT((byId("player")->transform().position().z - from) / 0.3f, 11.f) << "a later change reaches it";
    game::SharedRunSpeed::m_RunSpeed = 8.f;
}

// Who runs: the forest and the dreams, where the run speed's writers act and what chases after them, run
// at the shared run speed (a value no writer sets, to tell it from theirs); the hospital, the cemetery,
// the way out of the forest and the quiet dreams aside walk at 3 units/s whatever speed an earlier
// scene left.
TEST_F(Ways, ThePlayersOfTheForestAndTheDreamsRunAndTheOthersWalk) {
    struct Row {
        const char* scene;
        bool runs;
        const char* firstTap;  ///< a button that hands the player control first, or ""
    };
    const Row rows[] = {
        {"Past2", true, "exit"},     {"Past2_After", true, ""},  {"Past3_After", true, ""},
        {"Past3_After2", true, ""},  {"Past3_After3", true, ""}, {"Past3_After4", true, ""},
        {"Past3_After5", true, ""},  {"Past3_After6", true, ""}, {"Past2_After2", false, ""},
        {"Floor1_New", false, ""},   {"Past3", false, ""},       {"Past3_After6_5", false, ""},
        {"Floor1_After", false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.scene);
        start(r.scene);
        if (*r.firstTap) tap(r.firstTap);
        game::SharedRunSpeed::m_RunSpeed = 12.f;
        const float from = byId("player")->transform().position().z;
        world.input().setAxis("Vertical", 1);
        world.seconds(0.25);
        world.input().setAxis("Vertical", 0);
        world.frames(1);
        const float speed = (byId("player")->transform().position().z - from) / 0.25f;
        EXPECT_NEAR(speed, r.runs ? 12.f : 3.f, 1.f) << (r.runs ? "runs" : "walks");
    }
    game::resetSharedStatics();
}

}  // namespace
