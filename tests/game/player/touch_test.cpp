// The touch components through the UI's pointer events: the touch field's drag per frame, the rigid-body
// controller's look fed by touchFPS, the hold state of FixedButton, and the footstep loop.

#include <cmath>

#include "engine/ui/ui.h"
#include "game/player/footstep.h"
#include "game/player/rigid_first_person.h"
#include "game/player/touch_controls.h"
#include "player_fixture.h"

namespace player_test {
namespace {

using engine::Touch;
using engine::Vec2;

// Runs the touch components against the "touch" fixture scene, loaded afresh for each test and
// stepped one frame before the test body starts. The input helpers set the state first and then
// step exactly one frame, so a check right after a call sees what that frame made of the input,
// and one call stands for one frame of a drag.
struct TouchScene : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{
        testing_support::sourceDir() + "/tests/game/player/fixtures", game::registerGameTypes, ""}};

    void SetUp() override {
        ASSERT_TRUE(world.load("touch"));
        world.frames(1);
    }
    GameObject& obj(const char* id) {
        GameObject* o = world.scene().findByFileId(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    game::FixedTouchField& field() { return *obj("field").getComponent<game::FixedTouchField>(); }
    game::FixedButton& button() { return *obj("button").getComponent<game::FixedButton>(); }
    game::RigidFirstPerson& fps() { return *obj("player").getComponent<game::RigidFirstPerson>(); }
    void mouse(Vec2 p, bool down) {
        world.input().setMousePosition(p);
        world.input().setMouseButton(0, down);
        world.frames(1);
    }
    void touches(std::vector<Touch> t) {
        world.input().setTouches(std::move(t));
        world.frames(1);
    }
};

// Input y grows downward while TouchDist counts upward as positive, so y is flipped: from (100,
// 300) to (130, 280) gives 130 - 100 = 30 and -(280 - 300) = 20. Each frame is measured from the
// previous one, not from the press.
TEST_F(TouchScene, FieldReportsTheDragOfEachFrameUpwardPositive) {
    mouse({100, 300}, true);
    EXPECT_TRUE(field().Pressed);
    // The press frame itself reports no drag; otherwise the look would jump by the distance from
    // wherever the pointer was last.
    EXPECT_EQ(field().TouchDist, Vec2(0, 0));
    mouse({130, 280}, true);  // right 30, up 20
    EXPECT_EQ(field().TouchDist, Vec2(30, 20));
    EXPECT_EQ(field().PointerOld, Vec2(130, 280));
    mouse({130, 280}, true);  // held still
    EXPECT_EQ(field().TouchDist, Vec2(0, 0));
    mouse({120, 290}, true);
    EXPECT_EQ(field().TouchDist, Vec2(-10, -10));
    mouse({120, 290}, false);
    EXPECT_FALSE(field().Pressed);
    mouse({400, 100}, false);  // moving without a press reports nothing
    EXPECT_EQ(field().TouchDist, Vec2(0, 0));
}

TEST_F(TouchScene, PressesOutsideTheFieldAreNotItsOwn) {
    mouse({1000, 300}, true);  // the right half of the screen
    EXPECT_FALSE(field().Pressed);
    // A press belongs to the field only if it began there, so dragging on from outside still
    // reports nothing.
    mouse({1050, 300}, true);
    EXPECT_EQ(field().TouchDist, Vec2(0, 0));
    mouse({1050, 300}, false);
}

TEST_F(TouchScene, ThePointerIdIndexesTheTouchList) {
    using P = Touch::Phase;
    // Finger 0 is element 0 of the list: its own movement.
    touches({{0, {200, 400}, {0, 0}, P::Began}});
    ASSERT_TRUE(field().Pressed);
    touches({{0, {210, 390}, {10, -10}, P::Moved}});
    EXPECT_EQ(field().TouchDist, Vec2(10, 10));
    touches({{0, {210, 390}, {0, 0}, P::Ended}});
    touches({});
    EXPECT_FALSE(field().Pressed);
    // Finger 1 alone: index 1 is past the end of a one-touch list, so the mouse position is read.
    world.input().setMousePosition({50, 50});
    touches({{1, {300, 300}, {0, 0}, P::Began}});
    ASSERT_TRUE(field().Pressed);
    touches({{1, {320, 300}, {20, 0}, P::Moved}});
    // The drag is taken from the press position (300, 300) to the mouse at (50, 50), which gives
    // (-250, 250). The finger's own 20 to the right does not enter into it.
    EXPECT_EQ(field().TouchDist, Vec2(50 - 300, -(50 - 300)));
    touches({{1, {320, 300}, {0, 0}, P::Ended}});
    touches({});
}

// Yaw goes to the body and pitch to the camera. Angles are read in 0..360, so looking up by 10
// reads as 360 - 10 = 350, and the upper limit of 45 reads as 315.
TEST_F(TouchScene, TouchFpsTurnsBodyAndCameraByTheDrag) {
    auto& body = obj("player").transform();
    auto& cam = obj("cam").transform();
    mouse({100, 300}, true);
    mouse({115, 290}, true);  // 15 right, 10 up
    EXPECT_EQ(fps().lookInput, Vec2(15, 10));
    EXPECT_NEAR(body.eulerAngles().y, 30.f, 1e-3);                         // 15 × 2
    EXPECT_NEAR(std::fmod(cam.localEulerAngles().x, 360.f), 350.f, 1e-3);  // looked up 10 × 1
    // The pitch would go from -10 to -100 without the limit.
    mouse({115, 200}, true);                                               // 90 up: clamped at 45
    EXPECT_NEAR(std::fmod(cam.localEulerAngles().x, 360.f), 315.f, 1e-3);
    mouse({115, 200}, true);  // held still: no drag, no turn
    EXPECT_EQ(fps().lookInput, Vec2(0, 0));
    EXPECT_NEAR(body.eulerAngles().y, 30.f, 1e-3);
    mouse({115, 200}, false);
}

TEST_F(TouchScene, RigidBodyControllerWalksAndJumps) {
    // The body needs time to come to rest on the ground first, because both the walk and the jump
    // are checked from a grounded start.
    world.seconds(0.5);
    ASSERT_TRUE(fps().grounded());
    auto& t = obj("player").transform();
    const Vec3 p0 = t.position();
    world.input().setAxis("Vertical", 1);
    world.seconds(1);
    world.input().setAxis("Vertical", 0);
    EXPECT_NEAR(t.position().z - p0.z, 8.f, 1.f);
    // With the axis released, half a second lets the walk die down, so y0 is a resting height and
    // the rise measured below comes from the jump.
    world.seconds(0.5);
    const float y0 = t.position().y;
    world.input().tapButton("Jump");
    world.seconds(0.2);
    EXPECT_GT(t.position().y, y0 + 0.3f);
    EXPECT_NEAR(t.eulerAngles().x, 0.f, 1e-3);  // stays upright
}

TEST_F(TouchScene, FixedButtonIsPressedWhileHeld) {
    auto* ui = world.engine().service<engine::ui::Ui>();
    ASSERT_NE(ui, nullptr);
    const auto r = ui->screenRect(obj("button"));
    ASSERT_TRUE(r.has_value());
    // The centre of the button's rectangle as the UI laid it out, so the test does not depend on
    // the fixture's exact layout.
    const Vec2 inside{r->x + r->w / 2, r->y + r->h / 2};
    mouse(inside, true);
    EXPECT_TRUE(button().Pressed);
    // Five frames without new input: Pressed has to last as long as the hold, not just for the
    // frame of the press.
    world.frames(5);
    EXPECT_TRUE(button().Pressed);
    mouse(inside, false);
    EXPECT_FALSE(button().Pressed);
    EXPECT_FALSE(field().Pressed);
}

// Moves its capsule at `speed` along +z on every physics step, with gravity.
class Mover : public engine::Behaviour {
public:
    float speed = 0;
    float fall = 0;
    void fixedUpdate() override {
        auto* cc = gameObject().getComponent<engine::CharacterController>();
        const float dt = time().fixedDeltaTime;
        // On the ground a small constant downward speed keeps the capsule in contact, so
        // isGrounded() holds on the next step; in the air the speed builds up by 9.81 × dt per
        // step.
        fall = cc->isGrounded() ? -1.f : fall - 9.81f * dt;
        cc->move(Vec3(0, fall, speed) * dt);
    }
};

TEST_F(PlayerScene, FootstepLoopPlaysWhileGroundedAndFasterThanTwo) {
    floor();
    GameObject& w = scene->createObject("Walker");
    // Half the capsule's height plus a gap of 0.08, the same standing height the fixture's
    // player() uses.
    w.transform().setPosition({0, 0.98f, 0});
    auto& cc = w.addComponent<engine::CharacterController>();
    cc.setRadius(0.4f);
    cc.setHeight(1.8f);
    auto& src = w.addComponent<engine::AudioSource>();
    src.playOnAwake = false;
    src.clip = clip("steps");
    auto& m = w.addComponent<Mover>();
    w.addComponent<game::footstep>();
    world.seconds(0.5);
    const struct {
        float speed;
        bool plays;
    } rows[] = {{0, false}, {1.5f, false}, {2.f, false}, {2.5f, true}, {6, true}};
    // The row at exactly 2 must stay silent and the one at 2.5 must play, which pins the limit as
    // strictly greater than two.
    for (auto& r : rows) {
        // Silence before each row, so that isPlaying() afterwards can only come from a start made
        // at the new speed.
        src.stop();
        m.speed = r.speed;
        world.seconds(0.3);
        EXPECT_EQ(src.isPlaying(), r.plays) << r.speed;
    }
    // Fast but airborne: nothing new starts.
    src.stop();
    // The speed is still 6 from the last row, so only the missing ground contact can keep the
    // source silent. Two frames are far too few to fall 20 units.
    w.transform().setPosition({0, 20, 0});
    world.frames(2);
    EXPECT_FALSE(cc.isGrounded());
    EXPECT_FALSE(src.isPlaying());
}

}  // namespace
}  // namespace player_test
