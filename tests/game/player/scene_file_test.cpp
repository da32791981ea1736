// The controller as scene files give it: every editor field by its name, the helpers' parameters as
// objects, clips by their sound-library names; broken parameters fail the load with a clear error.

#include "player_fixture.h"

namespace player_test {
namespace {

struct FromFile : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{
        testing_support::sourceDir() + "/tests/game/player/fixtures", game::registerGameTypes, ""}};
    void SetUp() override { game::resetSharedStatics(); }
    void TearDown() override { game::resetSharedStatics(); }
};

TEST_F(FromFile, EditorFieldsAndHelperParametersArriveByName) {
    ASSERT_TRUE(world.load("walk"));
    world.frames(1);
    auto* c = world.scene().findByFileId("player")->getComponent<game::FirstPersonControllerNonNameSpace>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->m_IsWalking);
    EXPECT_EQ(c->m_WalkSpeed, 4.f);
    EXPECT_EQ(c->m_HeadBob.verticalAmount, 0.2f);
    EXPECT_EQ(c->m_HeadBob.curve.keys.size(), 5u);
    EXPECT_EQ(c->m_JumpBob.duration, 0.3f);
    EXPECT_EQ(c->m_FovKick.increase, 5.f);
    EXPECT_EQ(c->m_FovKick.restFieldOfView(), 65.f);
    ASSERT_EQ(c->m_FootstepSounds.size(), 3u);
    EXPECT_EQ(c->m_LandSound.name(), "land");
    EXPECT_EQ(world.errors(), 0);

    // Walking plays the library's footsteps, never one twice in a row.
    world.seconds(0.5);
    world.input().setAxis("Vertical", 1);
    world.seconds(4);
    std::vector<std::string> steps;
    for (const std::string& l : world.events("sound.play"))
        for (const char* n : {"step_a", "step_b", "step_c"})
            if (l.find(std::string("\"clip\":\"") + n + "\"") != std::string::npos) steps.push_back(n);
    ASSERT_GE(steps.size(), 5u);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]);
    EXPECT_NEAR(c->transform().position().z, 16.f, 0.5f);  // walking speed 4 for 4 s
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(FromFile, BrokenHelperParametersFailTheLoadWithTheFieldNamed) {
    EXPECT_FALSE(world.load("broken_bob"));
    bool named = false;
    for (auto& [level, line] : world.logs())
        if (level == engine::LogLevel::Error && line.find("m_HeadBob") != std::string::npos) named = true;
    EXPECT_TRUE(named);
}

}  // namespace
}  // namespace player_test
