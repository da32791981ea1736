// The carry-and-throw props: picking up within reach with key E, throwing with mouse button 0 and a
// random sound, dropping with button 1 or on touching something, the same by the on-screen action
// buttons, and the hold-while-"E" prop.
#include <string>

#include "combat_fixture.h"
#include "engine/input/touch_screen.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/runtime.h"
#include "game/combat/throw_objects.h"

namespace combat_test {
namespace {

// Drives two carryable props through simulated keys, mouse buttons, on-screen buttons and touches,
// and checks the parent, the rigidbody and the sounds that result. ThrowScene builds a player with
// a camera as its child; a picked-up ThrowObject becomes a kinematic child of that camera, and a
// throw or drop undoes both. BottleByTouch plays the same cycle through the touch controls of a
// scene file. HoldScene reuses the player for ThrowObject_new, which is held while "E" stays down
// inside its trigger zone. Input is queued first and takes effect in the frame run after it, so
// the helpers pair the two.
struct ThrowScene : CombatScene {
    GameObject* player = nullptr;
    GameObject* cam = nullptr;

    void SetUp() override {
        // The base fixture is set up first, because obj() below adds to the scene it provides.
        CombatScene::SetUp();
        player = &obj("Player", {0, 0.9f, 0});
        player->setTag("Player");
        auto& cc = player->addComponent<engine::CharacterController>();
        cc.setRadius(0.4f);
        cc.setHeight(1.8f);
        cam = &obj("cam", {0, 1.6f, 0});
        // Moving the player now moves the camera, and with it whatever the camera carries.
        cam->transform().setParent(&player->transform());
    }
    /// A floating prop (no gravity, so only the throw moves it) carrying ThrowObject.
    game::ThrowObject& prop(Vec3 pos, std::vector<engine::AudioClipRef> sounds) {
        // Created inactive and activated at the end, so the component does not begin its work
        // before its player, camera and sounds are set.
        GameObject& o = obj("prop", pos, false);
        auto& body = o.addComponent<engine::Rigidbody>();
        body.setUseGravity(false);
        o.addComponent<engine::BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
        auto& touch = o.addComponent<engine::SphereCollider>();
        // The box reaches 0.43 from its centre at the corners, so a sphere of 0.6 encloses it and
        // senses a neighbour before the solid faces meet.
        touch.setRadius(0.6f);
        touch.setTrigger(true);
        // A sound played on awake would be counted as a throw.
        o.addComponent<engine::AudioSource>().playOnAwake = false;
        // The cast is unchecked: it relies on the name "ThrowObject" creating exactly that type.
        auto& t = static_cast<game::ThrowObject&>(addByName(o, "ThrowObject"));
        setField(t, "player", engine::Value::object(player));
        setField(t, "playerCam", engine::Value::object(cam));
        t.soundToPlay = std::move(sounds);
        o.setActive(true);
        return t;
    }
    // A clip of one second is still playing when a second throw follows a few frames later, which
    // the throwing test needs.
    static engine::AudioClipRef longClip(const std::string& name) {
        engine::SynthParams synth;
        synth.length = 1.0f;
        return engine::AudioClipRef(std::make_shared<engine::AudioClip>(engine::synthesize(name, synth)));
    }
    // A keyboard key, which is separate input from the on-screen button of the same letter sent by
    // tapButton().
    void key(engine::Key k) {
        world.input().tapKey(k);
        world.frames(1);
    }
    void mouse(int button) {
        world.input().tapMouseButton(button);
        world.frames(1);
    }
    // Adds up both clips because a throw picks one of them at random; the sum does not depend on
    // the pick.
    int throwSounds() const { return sounds("thud1") + sounds("thud2"); }
};

TEST_F(ThrowScene, OnlyAPropWithinReachIsPickedUp) {
    // The player stands at height 0.9, so the distance is the root of 0.7 squared plus 3 squared,
    // about 3.08.
    game::ThrowObject& t = prop({0, 1.6f, 3.0f}, {longClip("thud1")});
    world.frames(1);
    EXPECT_FALSE(t.hasPlayer);
    key(engine::Key::E);
    EXPECT_FALSE(t.beingCarried) << "3.1 units from the player's position";
    world.input().tapButton("E");
    // At z = 1 the distance falls to about 2.1, which is within reach. The on-screen "E" is tapped
    // for this very frame, so distance cannot be why it fails to pick up.
    player->transform().setPosition({0, 0.9f, 1.0f});
    world.frames(1);
    EXPECT_TRUE(t.hasPlayer);
    EXPECT_FALSE(t.beingCarried) << "the on-screen \"E\" does not pick up, only the key";
    key(engine::Key::E);
    ASSERT_TRUE(t.beingCarried);
    EXPECT_TRUE(t.gameObject().getComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(t.transform().parent(), &cam->transform());
    const Vec3 before = t.transform().position();
    player->transform().setPosition({3, 0.9f, 1.0f});
    world.frames(1);
    EXPECT_NEAR(t.transform().position().x, before.x + 3, 1e-4) << "it rides on the camera";
}

TEST_F(ThrowScene, LeftButtonThrowsAlongTheCameraWithASoundRightButtonDrops) {
    game::ThrowObject& t = prop({0, 1.6f, 1.5f}, {longClip("thud1"), longClip("thud2")});
    world.frames(1);
    key(engine::Key::E);
    ASSERT_TRUE(t.beingCarried);
    mouse(0);
    EXPECT_FALSE(t.beingCarried);
    EXPECT_EQ(t.transform().parent(), nullptr);
    auto* body = t.gameObject().getComponent<engine::Rigidbody>();
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(throwSounds(), 1);
    // The push shows up as velocity once physics has stepped, so a few frames pass first. The
    // camera has not been turned, so its forward axis is +z.
    world.frames(3);
    EXPECT_GT(body->velocity().z, 0.1f) << "pushed along the camera's forward axis";
    EXPECT_NEAR(body->velocity().x, 0, 1e-3);

    key(engine::Key::E);  // still within reach: carried again
    ASSERT_TRUE(t.beingCarried);
    mouse(0);
    EXPECT_EQ(throwSounds(), 1) << "the first throw's sound still plays: no new one";

    key(engine::Key::E);
    ASSERT_TRUE(t.beingCarried);
    // Outlasts the one-second clip, so the silence of the drop cannot be explained by a sound that
    // is still playing.
    world.seconds(1.2);
    mouse(1);
    EXPECT_FALSE(t.beingCarried);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(throwSounds(), 1) << "a drop is silent";
}

TEST_F(ThrowScene, ACarriedPropThatTouchesSomethingDropsOnTheNextFrame) {
    game::ThrowObject& t = prop({0, 1.6f, 1.5f}, {longClip("thud1")});
    // Its near face is at z = 3.5, well clear of the prop's trigger, which ends at z = 2.1.
    GameObject& crate = obj("crate", {0, 1.6f, 4.0f});
    crate.addComponent<engine::BoxCollider>().setSize({1, 1, 1});
    crate.addComponent<engine::Rigidbody>().setUseGravity(false);
    world.frames(1);
    key(engine::Key::E);
    ASSERT_TRUE(t.beingCarried);
    // The near face is now at z = 1.7, inside that trigger, so the next physics step reports the
    // contact.
    crate.transform().setPosition({0, 1.6f, 2.2f});
    int frames = 0;
    // The limit of five frames ends the loop if the prop is never dropped; the frame count is then
    // checked exactly.
    while (t.beingCarried && frames < 5) {
        world.frames(1);
        ++frames;
    }
    EXPECT_FALSE(t.beingCarried);
    EXPECT_FALSE(t.touched);
    EXPECT_EQ(frames, 1) << "touched in the frame's physics step, dropped by the update after it";
    EXPECT_FALSE(t.gameObject().getComponent<engine::Rigidbody>()->isKinematic());
    EXPECT_EQ(throwSounds(), 0);
}

TEST_F(ThrowScene, AThrowWithNoSoundsListedIsReportedAndStillThrows) {
    game::ThrowObject& t = prop({0, 1.6f, 1.5f}, {});
    world.frames(1);
    key(engine::Key::E);
    mouse(0);
    EXPECT_FALSE(t.beingCarried);
    // Having no clip to choose costs one error; the prop has still been let go.
    EXPECT_EQ(world.errors(), 1) << errorLines();
}

// By touch, from a scene file: the action button takes the bottle and, while it is carried, throws it;
// the second action button, shown only while it is carried, drops it. The buttons' labels follow.
struct BottleByTouch : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{
        testing_support::sourceDir() + "/tests/game/combat/fixtures", game::registerGameTypes, ""}};
    engine::TouchScreen* screen = nullptr;
    game::ThrowObject* bottle = nullptr;
    engine::Rigidbody* body = nullptr;

    void SetUp() override {
        // The touch controls are selected before the scene loads, and the touch screen is fetched
        // after it.
        world.runtime().files().setControls("touch");
        ASSERT_TRUE(world.load("bottle"));
        screen = world.engine().service<engine::TouchScreen>();
        // A fatal failure in SetUp keeps gtest from running the test body, so the body can use
        // these pointers without checking them.
        ASSERT_NE(screen, nullptr);
        bottle = world.scene().find("Bottle")->getComponent<game::ThrowObject>();
        body = world.scene().find("Bottle")->getComponent<engine::Rigidbody>();
        ASSERT_NE(bottle, nullptr);
        world.frames(30);  // the bottle settles on the floor
    }
    void tap(const char* control) {
        // The centre is an empty optional while a control is hidden. The failed assertion then
        // leaves this helper but not the calling test.
        const auto at = screen->controlCentre(control);
        ASSERT_TRUE(at) << control << " is not shown";
        // The same finger number has to be used for down and up, and a frame between them lets the
        // press be seen before the release.
        screen->fingerDown(9, *at);
        world.frames(1);
        screen->fingerUp(9);
        world.frames(1);
    }
    // Filters by object, so sounds from elsewhere in the scene do not count.
    int sounds() const {
        int n = 0;
        for (const std::string& l : world.events("sound.play"))
            n += l.find("\"object\":\"Bottle\"") != std::string::npos;
        return n;
    }
};

TEST_F(BottleByTouch, TheActionButtonTakesAndThrowsTheSecondDrops) {
    struct State {
        const char* when;
        const char* action;  // the action button's label
        bool second;         // the second action button is shown
        const char* secondLabel;
    };
    // Checks both buttons together: a hidden second button has neither a position nor a label.
    auto expect = [&](const State& s) {
        EXPECT_EQ(screen->controlLabel("action"), s.action) << s.when;
        EXPECT_EQ(screen->controlCentre("action2").has_value(), s.second) << s.when;
        EXPECT_EQ(screen->controlLabel("action2"), s.secondLabel) << s.when;
    };
    expect({"out of reach", "Use", false, ""});
    world.scene().find("Player")->transform().setPosition({0, 0.9f, 0});
    world.frames(1);
    expect({"within reach", "Take", false, ""});

    tap("action");
    ASSERT_TRUE(bottle->beingCarried) << "the action button sends the key E the pick-up reads";
    expect({"carried", "Throw", true, "Drop"});
    // Carrying has given the first button the throw, so dropping has to come from the second.
    tap("action2");
    EXPECT_FALSE(bottle->beingCarried);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(sounds(), 0) << "a drop is silent";
    expect({"dropped within reach", "Take", false, ""});

    tap("action");
    ASSERT_TRUE(bottle->beingCarried);
    // Taken while the bottle is carried, so the distance checked below is the flight alone.
    const float z = bottle->transform().position().z;
    tap("action");
    EXPECT_FALSE(bottle->beingCarried);
    EXPECT_EQ(sounds(), 1) << "thrown, with its sound";
    world.seconds(0.5);
    EXPECT_GT(bottle->transform().position().z, z + 0.5f) << "along the camera's forward axis";
    EXPECT_EQ(world.errors(), 0);
}

struct HoldScene : ThrowScene {
    game::ThrowObject_new* held = nullptr;
    GameObject* dest = nullptr;

    // Without a destination the hold point still exists and is still assigned to theDest; what is
    // lacking is the object named "Destination" that the prop is parented to.
    void build(bool withDestination) {
        GameObject& floor = obj("floor", {0, -0.5f, 0});
        // One unit thick and centred at -0.5, so its top is at 0 and the box, centred at 0.25,
        // rests on it.
        floor.addComponent<engine::BoxCollider>().setSize({20, 1, 20});
        if (withDestination) {
            GameObject& d = obj("Destination", {0, 1.5f, 0});
            dest = &obj("holdPoint", {0, 2.0f, 0.8f});
            dest->transform().setParent(&d.transform());
        } else {
            dest = &obj("holdPoint", {0, 2.0f, 0.8f});
        }
        GameObject& o = obj("box", {0, 0.25f, 3}, false);
        o.addComponent<engine::Rigidbody>();
        auto& solid = o.addComponent<engine::BoxCollider>();
        solid.setSize({0.5f, 0.5f, 0.5f});
        // Switched off on purpose, so a test can see the component switch it on.
        solid.setEnabled(false);
        auto& zone = o.addComponent<engine::SphereCollider>();
        zone.setRadius(1.5f);
        zone.setTrigger(true);
        held = &static_cast<game::ThrowObject_new&>(addByName(o, "ThrowObject_new"));
        setField(*held, "theDest", engine::Value::object(dest));
        o.setActive(true);
        // Eight units from the box, far outside its zone of 1.5.
        player->transform().setPosition({0, 0.9f, -5});
        world.frames(30);
    }
    engine::Rigidbody& body() { return *held->gameObject().getComponent<engine::Rigidbody>(); }
};

TEST_F(HoldScene, HeldAtTheHoldPointWhileEIsHeldInTheZoneAndFallsOnRelease) {
    build(true);
    EXPECT_TRUE(held->gameObject().getComponent<engine::BoxCollider>()->enabled()) << "enabled every frame";
    // Stays down from here on, so walking into the zone later needs no new press to start the
    // hold.
    world.input().setButton("E", true);
    world.frames(2);
    EXPECT_EQ(held->transform().parent(), nullptr) << "outside the zone holding does nothing";
    EXPECT_TRUE(body().useGravity());

    // About 1.3 from the box's centre, counting the height difference, and so inside the zone.
    player->transform().setPosition({0, 0.9f, 1.9f});
    world.frames(2);
    ASSERT_TRUE(held->range);
    // The parent is "Destination", while the position checked below is that of the hold point, 2.0
    // high and 0.8 ahead: two different objects.
    EXPECT_EQ(held->transform().parent(), &scene->find("Destination")->transform());
    EXPECT_FALSE(body().useGravity());
    EXPECT_NEAR(held->transform().position().y, 2.0f, 1e-3);
    EXPECT_NEAR(held->transform().position().z, 0.8f, 1e-3);

    world.input().setButton("E", false);
    world.frames(1);
    EXPECT_EQ(held->transform().parent(), nullptr);
    EXPECT_TRUE(body().useGravity());
    // Free fall over 0.3 s covers roughly 0.4 units, which takes the box from 2.0 to well below
    // 1.8.
    world.seconds(0.3);
    EXPECT_LT(held->transform().position().y, 1.8f) << "it falls once released";
}

TEST_F(HoldScene, WithoutADestinationObjectTheHoldIsReportedNotACrash) {
    build(false);
    player->transform().setPosition({0, 0.9f, 1.9f});
    world.input().setButton("E", true);
    world.frames(3);
    EXPECT_EQ(held->transform().parent(), nullptr);
    // A lower bound, because "E" is held for several frames and the failed hold may be reported
    // more than once.
    EXPECT_GE(world.errors(), 1);
    world.input().setButton("E", false);
    world.frames(1);
    // Releasing gives gravity back even though the hold never completed.
    EXPECT_TRUE(body().useGravity());
}

}  // namespace
}  // namespace combat_test
