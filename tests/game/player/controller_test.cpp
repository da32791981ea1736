// The capsule controllers through the engine: axes held, buttons tapped, the touch pad dragged, physics
// stepped on a floor, ledges and bodies.

#include <cmath>

#include "engine/render/components.h"

#include "player_fixture.h"

namespace player_test {
namespace {

using game::FirstPersonController;
using game::FirstPersonControllerNonNameSpace;
using Controller = PlayerScene;

float planarSpeedOver(PlayerScene& s, engine::Component& c, double seconds) {
    const Vec3 a = c.transform().position();
    s.world.seconds(seconds);
    const Vec3 b = c.transform().position();
    return glm::length(glm::vec2(b.x - a.x, b.z - a.z)) / static_cast<float>(seconds);
}

TEST_F(Controller, SpeedComesFromTheWalkFieldTheSharedStaticOrTheOwnField) {
    floor();
    auto& shared = player<FirstPersonControllerNonNameSpace>({0, 0, 0});
    auto& own = player<FirstPersonController>({10, 0, 0});
    own.gameObject().setName("Other");
    own.m_RunSpeed = 4;
    settle();
    axes(0, 1);
    EXPECT_NEAR(planarSpeedOver(*this, shared, 1), 8.f, 0.3f);  // the static starts at 8
    EXPECT_NEAR(planarSpeedOver(*this, own, 1), 4.f, 0.3f);
    // Another script sets the shared run speed: only the shared controller follows.
    game::SharedRunSpeed::m_RunSpeed = 15;
    EXPECT_EQ(FirstPersonControllerNonNameSpace::m_RunSpeed, 15.f);
    EXPECT_NEAR(planarSpeedOver(*this, shared, 1), 15.f, 0.5f);
    EXPECT_NEAR(planarSpeedOver(*this, own, 1), 4.f, 0.3f);
    shared.m_IsWalking = true;
    EXPECT_NEAR(planarSpeedOver(*this, shared, 1), 3.f, 0.2f);
}

TEST_F(Controller, InputAboveLengthOneIsNormalisedSmallerInputIsKept) {
    floor();
    auto& c = player();
    settle();
    const struct {
        float h, v;
        engine::Vec2 input;
    } rows[] = {
        {1, 1, {0.70710678f, 0.70710678f}}, {0.3f, 0, {0.3f, 0}}, {0, -0.5f, {0, -0.5f}}, {-1, 0, {-1, 0}}};
    for (auto& r : rows) {
        axes(r.h, r.v);
        world.frames(2);
        EXPECT_NEAR(c.m_Input.x, r.input.x, 1e-5) << r.h << "," << r.v;
        EXPECT_NEAR(c.m_Input.y, r.input.y, 1e-5) << r.h << "," << r.v;
        // The move itself is the normalised direction at full speed.
        EXPECT_NEAR(glm::length(glm::vec2(c.m_MoveDir.x, c.m_MoveDir.z)), 8.f, 1e-3) << r.h << "," << r.v;
    }
    axes(0, 0);
    world.frames(2);
    EXPECT_EQ(glm::length(glm::vec2(c.m_MoveDir.x, c.m_MoveDir.z)), 0.f);
}

TEST_F(Controller, MovesAlongItsOwnFacing) {
    floor();
    auto& c = player();
    c.transform().setEulerAngles({0, 90, 0});  // facing +x
    settle();
    axes(0, 1);
    world.seconds(0.5);
    EXPECT_GT(c.transform().position().x, 3.5f);
    EXPECT_NEAR(c.transform().position().z, 0.f, 0.05f);
    axes(-1, 0);  // strafe left of +x is +z
    const float z0 = c.transform().position().z;
    world.seconds(0.5);
    EXPECT_GT(c.transform().position().z, z0 + 3.5f);
}

TEST_F(Controller, JumpRisesLandsWithSoundAndBob) {
    floor();
    auto& c = player();
    c.m_UseHeadBob = true;
    settle();
    ASSERT_TRUE(capsule(c).isGrounded());
    const float y0 = c.transform().position().y;
    const float camY = cameraOf(c).transform().localPosition().y;
    tap("Jump");
    world.frames(1);
    EXPECT_TRUE(c.m_Jump);  // latched by the update, waiting for the next physics step
    world.frames(1);
    EXPECT_FALSE(c.m_Jump);
    EXPECT_TRUE(c.m_Jumping);
    world.seconds(0.2);
    EXPECT_GT(c.transform().position().y, y0 + 0.5f);
    // 6 up against 2 × gravity: back down after about 0.6 s.
    float lowestCam = camY;
    for (int i = 0; i < 60; ++i) {
        world.frames(1);
        lowestCam = std::min(lowestCam, cameraOf(c).transform().localPosition().y);
    }
    EXPECT_FALSE(c.m_Jumping);
    EXPECT_TRUE(capsule(c).isGrounded());
    EXPECT_NEAR(c.transform().position().y, y0, 0.05f);
    EXPECT_LT(lowestCam, camY - 0.05f);                                  // the landing dip
    EXPECT_NEAR(cameraOf(c).transform().localPosition().y, camY, 1e-4);  // and back
    const auto played = sounds();
    ASSERT_GE(played.size(), 3u);
    EXPECT_EQ(played[played.size() - 2], "jump");
    EXPECT_EQ(played.back(), "land");
}

TEST_F(Controller, AJumpPressedInTheAirWaitsForTheLanding) {
    floor();
    auto& c = player();
    settle();
    tap("Jump");
    world.frames(2);
    ASSERT_TRUE(c.m_Jumping);
    world.seconds(0.15);
    tap("Jump");  // while airborne
    world.frames(1);
    EXPECT_TRUE(c.m_Jump);
    // Frame by frame: the request stays set while airborne and is used by the step after landing.
    int airborneFramesWithRequest = 0;
    int frames = 0;
    while (c.m_Jump && frames < 120) {
        ++airborneFramesWithRequest;
        world.frames(1);
        ++frames;
    }
    ASSERT_FALSE(c.m_Jump);
    EXPECT_GT(airborneFramesWithRequest, 20);
    EXPECT_TRUE(c.m_Jumping);  // jumped again at once
    EXPECT_GT(c.m_MoveDir.y, 0.f);
    int jumps = 0;
    for (const auto& s : sounds()) jumps += s == "jump";
    EXPECT_EQ(jumps, 2);
}

TEST_F(Controller, WalkingOffAnEdgeKeepsNoVerticalSpeed) {
    box("Ledge", {0, -0.5f, 0}, {4, 1, 4});  // top at y = 0, edge at z = 2
    box("Below", {0, -10.5f, 0}, {100, 1, 100});
    auto& c = player();
    settle();
    ASSERT_TRUE(capsule(c).isGrounded());
    ASSERT_EQ(c.m_MoveDir.y, -10.f);  // the stick-to-ground speed
    axes(0, 1);
    bool wasGrounded = true;
    int frames = 0;
    while (wasGrounded && frames < 120) {
        world.frames(1);
        ++frames;
        wasGrounded = capsule(c).isGrounded();
    }
    ASSERT_FALSE(wasGrounded);
    EXPECT_FALSE(c.m_Jumping);
    EXPECT_EQ(c.m_MoveDir.y, 0.f);  // reset in the first airborne frame
    world.frames(1);
    EXPECT_LT(c.m_MoveDir.y, 0.f);  // then gravity
    EXPECT_GT(c.m_MoveDir.y, -1.f);
}

TEST_F(Controller, LookTurnsBodyAndPitchStopsAtSixtyDegrees) {
    floor();
    auto& c = player();
    settle();
    auto& cam = cameraOf(c).transform();
    struct Row {
        float x, y;
        float yaw, pitch;  // own yaw and stored `rotation` after this frame
    };
    const Row rows[] = {
        {1, 0, 12, 0},      {0.5f, 0, 18, 0},  // 12 degrees per unit, per frame
        {0, 3, 18, 36},     {0, 3, 18, 60},    // up to the limit
        {0, 5, 18, 60},                        // further drag changes nothing
        {0, -1, 18, 48},                       // drag back acts at once
        {0, -20, 18, -60},                     // and stops at -60
        {-1.5f, 0, 0, -60},
    };
    for (const Row& r : rows) {
        world.input().addTouchpad("Touchpad", {r.x, r.y});
        world.frames(1);
        EXPECT_NEAR(c.transform().eulerAngles().y, std::fmod(r.yaw + 360.f, 360.f), 1e-3)
            << r.x << "," << r.y;
        EXPECT_NEAR(c.rotation, r.pitch, 1e-4) << r.x << "," << r.y;
        // The camera's pitch is -rotation (looking up is a negative angle about x).
        EXPECT_NEAR(std::fmod(cam.localEulerAngles().x + 360.f, 360.f), std::fmod(-r.pitch + 360.f, 360.f),
                    1e-2);
    }
}

TEST_F(Controller, ADisabledControllerNeitherMovesNorLooksAndKeepsAPendingJump) {
    floor();
    auto& c = player();
    settle();
    tap("Jump");
    world.frames(1);
    ASSERT_TRUE(c.m_Jump);  // latched; the next physics step would use it
    c.setEnabled(false);
    const Vec3 p0 = c.transform().position();
    axes(0, 1);
    world.input().addTouchpad("Touchpad", {2, 2});
    world.seconds(0.5);
    EXPECT_EQ(c.transform().position(), p0);
    EXPECT_EQ(c.rotation, 0.f);
    EXPECT_TRUE(c.m_Jump);
    axes(0, 0);
    c.setEnabled(true);
    world.frames(1);
    EXPECT_FALSE(c.m_Jump);
    EXPECT_TRUE(c.m_Jumping);
    EXPECT_GT(c.transform().position().y, p0.y);
}

TEST_F(Controller, PushesABodyFromTheSideNotTheOneItStandsOn) {
    floor();
    GameObject& under = box("Under", {0, 0.5f, 0}, {2, 1, 2});
    under.addComponent<engine::Rigidbody>().setMass(2);
    GameObject& side = box("Side", {0, 0.5f, 6}, {1, 1, 1});
    side.addComponent<engine::Rigidbody>().setMass(0.5f);
    GameObject& fixed = box("Fixed", {6, 0.5f, 6}, {1, 1, 1});
    fixed.addComponent<engine::Rigidbody>().setKinematic(true);
    world.seconds(0.5);
    const Vec3 under0 = under.transform().position();
    auto& c = player({0, 1.05f, 0});  // standing on "Under"
    world.seconds(1);
    EXPECT_EQ(c.m_CollisionFlags, engine::CollisionBelow);
    EXPECT_NEAR(glm::length(under.transform().position() - under0), 0.f, 1e-3);

    // Walk off it and into "Side" along +z.
    const Vec3 side0 = side.transform().position();
    axes(0, 1);
    world.seconds(1.5);
    EXPECT_GT(side.transform().position().z, side0.z + 0.5f);
    // A kinematic body is never pushed.
    auto& d = player({6, 0, 3});
    d.gameObject().setName("Second");
    world.seconds(1.5);
    EXPECT_EQ(fixed.transform().position(), Vec3(6, 0.5f, 6));
}

TEST_F(Controller, FootstepsNeverRepeatAClipAndNeedAtLeastNothing) {
    floor();
    auto& c = player();
    c.m_StepInterval = 1;
    settle();
    axes(0, 1);
    world.seconds(3);
    std::vector<std::string> steps;
    for (const auto& s : sounds())
        if (s.rfind("step", 0) == 0) steps.push_back(s);
    ASSERT_GE(steps.size(), 8u);
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]) << i;
    EXPECT_EQ(c.m_FootstepSounds[0].name(), steps.back());  // the last one played is kept at 0
    EXPECT_EQ(c.m_FootstepSounds.size(), 4u);

    // One clip: it just plays; none: silence. Neither is an error.
    c.m_FootstepSounds = {clip("only")};
    world.seconds(1);
    int only = 0;
    for (const auto& s : sounds()) only += s == "only";
    EXPECT_GE(only, 2);
    c.m_FootstepSounds.clear();
    const auto before = sounds().size();
    world.seconds(1);
    EXPECT_EQ(sounds().size(), before);
    EXPECT_EQ(world.errors(), 0);
}

TEST_F(Controller, HeadBobMovesTheCameraWhileWalkingAndRestsStill) {
    floor();
    auto& c = player();
    c.m_UseHeadBob = true;
    c.m_StepInterval = 2;
    settle();
    auto& cam = cameraOf(c).transform();
    const Vec3 rest = cam.localPosition();
    axes(0, 1);
    float minY = rest.y, maxY = rest.y, maxX = 0;
    for (int i = 0; i < 60; ++i) {
        world.frames(1);
        minY = std::min(minY, cam.localPosition().y);
        maxY = std::max(maxY, cam.localPosition().y);
        maxX = std::max(maxX, std::abs(cam.localPosition().x));
    }
    EXPECT_GT(maxY - minY, 0.1f);
    EXPECT_GT(maxX, 0.05f);
    axes(0, 0);
    world.frames(3);
    EXPECT_NEAR(cam.localPosition().y, rest.y, 1e-4);
    // Head bob off: the camera never moves.
    c.m_UseHeadBob = false;
    const Vec3 now = cam.localPosition();
    axes(0, 1);
    world.seconds(0.5);
    EXPECT_EQ(cam.localPosition(), now);
}

TEST_F(Controller, FieldOfViewKickIsSetUpWithTheCameraButNeverStarts) {
    floor();
    auto& c = player();
    auto& lens = cameraOf(c).addComponent<engine::render::Camera>();
    lens.fieldOfView = 70;
    c.m_UseFovKick = true;
    settle();
    EXPECT_TRUE(c.m_FovKick.isSetUp());
    EXPECT_EQ(c.m_FovKick.restFieldOfView(), 70.f);
    c.m_IsWalking = true;  // a change of walking state is what a kick would follow
    axes(0, 1);
    world.seconds(1);
    EXPECT_EQ(lens.fieldOfView, 70.f);
}

}  // namespace
}  // namespace player_test
