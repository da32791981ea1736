/*
 * Drives rigid bodies through a physics scene and checks where they end up, how fast they go and
 * what a raycast then hits. Most tests build sphere bodies with one helper, change them through
 * their component, advance the world by frames or seconds, and read the results afterwards. One
 * test instead writes scene files to a temporary folder and loads them into a world of its own.
 */
#include <fstream>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using Bodies = PhysicsScene;

// The transform is placed before the collider and body are added. The radius of 0.5 is why tests
// expect a ball resting on the floor to have its centre at y = 0.5.
GameObject& ball(Scene& s, const char* name, Vec3 pos) {
    GameObject& o = s.createObject(name);
    o.transform().setPosition(pos);
    o.addComponent<SphereCollider>().setRadius(0.5f);
    o.addComponent<Rigidbody>();
    return o;
}

TEST_F(Bodies, FallsAndComesToRestOnTheFloor) {
    floor();
    GameObject& b = ball(*scene, "Ball", {0, 5, 0});
    // The ball drops 4.5 before it touches; with gravity near 9.8 that takes just under a second,
    // which leaves about three for it to settle.
    world.seconds(4);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(glm::length(b.getComponent<Rigidbody>()->velocity()), 0.f, 0.05f);
}

TEST_F(Bodies, GravityOffAndKinematicBodiesStayPut) {
    GameObject& floating = ball(*scene, "Floating", {0, 5, 0});
    floating.getComponent<Rigidbody>()->setUseGravity(false);
    GameObject& held = ball(*scene, "Held", {3, 5, 0});
    held.getComponent<Rigidbody>()->setKinematic(true);
    held.getComponent<Rigidbody>()->addForce({0, 100, 0}, ForceMode::Impulse);  // ignored while kinematic
    world.seconds(1);
    EXPECT_NEAR(floating.transform().position().y, 5.f, 1e-3);
    EXPECT_NEAR(held.transform().position().y, 5.f, 1e-3);
    floating.getComponent<Rigidbody>()->setUseGravity(true);
    // Half a second of free fall from rest covers about 1.2 at 9.8, so the ball drops from 5 to
    // below 4 once gravity is back on.
    world.seconds(0.5);
    EXPECT_LT(floating.transform().position().y, 4.f);
}

TEST_F(Bodies, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step for a vector of 6 on a 2 kg body
    };
    // One frame is one step of 1/60 s. Impulse divides by mass (6 / 2 = 3), VelocityChange ignores
    // it (6), Force divides by mass and scales by the step (6 / 2 / 60 = 0.05), and Acceleration
    // only scales by the step (6 / 60 = 0.1).
    const Case cases[] = {{ForceMode::Impulse, 3.f},
                          {ForceMode::VelocityChange, 6.f},
                          {ForceMode::Force, 3.f / 60.f},
                          {ForceMode::Acceleration, 6.f / 60.f}};
    float x = 0;
    for (const Case& c : cases) {
        // Earlier balls stay in the scene, so each case gets its own place, at x = 5, 10, 15 and
        // 20, where they cannot touch.
        GameObject& b = ball(*scene, "B", {x += 5, 5, 0});
        auto& rb = *b.getComponent<Rigidbody>();
        rb.setMass(2);
        rb.setUseGravity(false);
        rb.addForce({6, 0, 0}, c.mode);
        world.frames(1);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-3) << int(c.mode);
    }
}

TEST_F(Bodies, ForceAtAnOffsetAlsoTurnsTheBody) {
    GameObject& b = ball(*scene, "B", {0, 5, 0});
    auto& rb = *b.getComponent<Rigidbody>();
    rb.setUseGravity(false);
    // The point lies 1 to the +x side of the centre and the push goes along z, so the lever arm
    // gives a spin about the y axis. The expected speed of 1 relies on the default mass being 1.
    rb.addForceAtPosition({0, 0, 1}, {1, 5, 0}, ForceMode::Impulse);
    world.frames(1);
    EXPECT_NEAR(rb.velocity().z, 1.f, 1e-3);
    EXPECT_GT(glm::length(rb.angularVelocity()), 0.1f);
}

TEST_F(Bodies, KinematicBodyParentedToAMovingObjectFollowsIt) {
    floor();
    GameObject& cam = scene->createObject("Camera");
    cam.transform().setPosition({0, 2, 0});
    GameObject& prop = ball(*scene, "Prop", {0, 2, 1});
    auto& rb = *prop.getComponent<Rigidbody>();
    // Picked up: kinematic and carried; moving the carrier moves it and its collider.
    rb.setKinematic(true);
    // Parenting keeps the world position: y stays 2 below, whereas (0, 2, 1) read as an offset
    // from the camera would give 4. Thirty moves of 0.1 then bring x to 3.
    prop.transform().setParent(&cam.transform());
    for (int i = 0; i < 30; ++i) {
        cam.transform().translate({0.1f, 0, 0});
        world.frames(1);
    }
    EXPECT_NEAR(prop.transform().position().x, 3.f, 1e-3);
    EXPECT_NEAR(prop.transform().position().y, 2.f, 1e-3);
    // Straight down over the carried ball: had its collider stayed behind at x = 0, this ray would
    // reach the floor instead.
    auto hit = physics().raycast({3, 10, 1}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject, &prop);
    // Thrown: dynamic again, unparented, pushed the same frame.
    rb.setKinematic(false);
    prop.transform().setParent(nullptr);
    // 600 applied for one step of 1/60 s on a mass of 1 gives a speed of 10.
    rb.addForce({0, 0, 10 * 60.f}, ForceMode::Force);
    world.frames(1);
    EXPECT_NEAR(rb.velocity().z, 10.f, 0.1f);
    world.seconds(2);
    EXPECT_GT(prop.transform().position().z, 5.f);
    EXPECT_NEAR(prop.transform().position().y, 0.5f, 0.1f);
}

TEST_F(Bodies, ScenesSetBodiesAndCollidersByFieldName) {
    testing_support::TempDir dir;
    std::ofstream(dir.path() + "/build.json") << R"({"scenes": ["drop"]})";
    std::ofstream(dir.path() + "/drop.json") << R"({
      "scene": "drop", "settings": {"gravity": [0, -20, 0]},
      "objects": [
        {"id": "floor", "name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"id": "crate", "name": "Crate", "position": [0, 3, 0],
         "components": [{"type": "BoxCollider", "center": [0, 0.5, 0]},
                        {"type": "Rigidbody", "mass": 3, "useGravity": true}]},
        {"id": "zone", "name": "Zone", "position": [5, 1, 0],
         "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 2, "layer": 2}]}
      ]})";
    // The fixture's world is not used here, because the scenes folder is given when a world is
    // built. The temporary folder is declared first, so it outlives this world.
    testing_support::World w({.scenesDir = dir.path()});
    ASSERT_TRUE(w.load("drop"));
    auto& pw = PhysicsWorld::of(w.engine());
    EXPECT_NEAR(pw.gravity().y, -20.f, 1e-4);
    // The crate falls 3 at 20 per second squared, about 0.55 s, and has the rest of the time to
    // settle on the floor's top at y = 0.
    w.seconds(2);
    GameObject* crate = w.scene().find("Crate");
    ASSERT_NE(crate, nullptr);
    EXPECT_NEAR(crate->transform().position().y, 0.f, 0.05f);  // its box sits 0.5 above its origin
    // The zone is on layer 2, which the default mask leaves out, so the ray passes through to the
    // floor. The floor reaches x = 10, so there is a hit to dereference.
    EXPECT_FALSE(pw.raycast({5, 10, 0}, {0, -1, 0}, kInfinity, kDefaultRaycastLayers)->gameObject->name() ==
                 "Zone");
    EXPECT_EQ(pw.raycast({5, 10, 0}, {0, -1, 0}, kInfinity, kAllLayers)->gameObject->name(), "Zone");
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(Bodies, AMeshOnABodyFollowsItWithoutTakingPartInTheSimulation) {
    floor();
    GameObject& b = ball(*scene, "Lid", {0, 3, 0});
    // A flat 2 by 2 square through the ball's centre, wound so that both triangles face up towards
    // the ray cast below.
    b.addComponent<MeshCollider>().setMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}},
                                           {0, 2, 1, 0, 3, 2});
    world.seconds(2);
    EXPECT_NEAR(b.transform().position().y, 0.5f, 0.05f);
    // This point is about 1.13 from the ball's axis, outside its radius of 0.5 but within the
    // square's half-width of 1, so only the mesh can be hit above the floor.
    auto hit = physics().raycast({0.8f, 5, 0.8f}, {0, -1, 0});  // beside the ball, over the lid
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, b.getComponent<MeshCollider>());
    EXPECT_NEAR(hit->point.y, b.transform().position().y, 0.05f);
}

}  // namespace
}  // namespace physics_test
