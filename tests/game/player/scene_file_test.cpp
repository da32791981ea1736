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

// Scene files and the inspector reach the player's components by these field names, in the order the
// classes declare them. The shared run speed is a static, so only FirstPersonController lists m_RunSpeed.
TEST_F(FromFile, EachComponentDeclaresItsFieldsInOrder) {
    using Names = std::vector<std::string>;
    const Names head{"myTransform", "cameraTransform", "rotation", "m_IsWalking", "m_WalkSpeed"};
    const Names tail{"m_RunstepLenghten",
                     "m_JumpSpeed",
                     "m_StickToGroundForce",
                     "m_GravityMultiplier",
                     "m_UseFovKick",
                     "m_FovKick",
                     "m_UseHeadBob",
                     "m_HeadBob",
                     "m_JumpBob",
                     "m_StepInterval",
                     "m_FootstepSounds",
                     "m_JumpSound",
                     "m_LandSound",
                     "m_Camera",
                     "m_Jump",
                     "m_Input",
                     "m_MoveDir",
                     "m_CharacterController",
                     "m_CollisionFlags",
                     "m_PreviouslyGrounded",
                     "m_OriginalCameraPosition",
                     "m_StepCycle",
                     "m_NextStep",
                     "m_Jumping",
                     "m_AudioSource"};
    Names shared = head, own = head;
    shared.insert(shared.end(), tail.begin(), tail.end());
    own.push_back("m_RunSpeed");
    own.insert(own.end(), tail.begin(), tail.end());
    const struct {
        const char* type;
        Names fields;
    } rows[] = {
        {"FirstPersonControllerNonNameSpace", shared},
        {"FirstPersonController", own},
        {"FixedTouchField", {"TouchDist", "PointerOld", "PointerId", "Pressed"}},
        {"touchFPS", {"TouchField"}},
        {"FixedButton", {"Pressed"}},
        {"footstep", {"cc"}},
    };
    for (const auto& r : rows) {
        const engine::TypeInfo* t = world.runtime().registry().find(r.type);
        ASSERT_NE(t, nullptr) << r.type;
        Names got;
        for (const auto& f : t->fields) got.push_back(f.name);
        EXPECT_EQ(got, r.fields) << r.type;
    }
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
