/*
 * Drives a capsule character through small box-built scenes and checks where it ends up and what
 * it touched. A test places the geometry and a player, sets the Walker's velocity, then advances
 * simulated time. On each physics step the Walker moves the controller and overwrites `lastFlags`,
 * so the flags describe the latest move only and the contact must still be present when the run
 * ends. The Recorder instead accumulates hits over the whole run.
 */
#include <cmath>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using Character = PhysicsScene;

// A ramp rising along +z at `deg` degrees, starting at z = 2.
GameObject& ramp(Scene& s, float deg) {
    GameObject& o = s.createObject("Ramp");
    const float len = 20.f;
    const float rad = glm::radians(deg);
    // Offsets the centre by half the length along the slope, so the low end stays at z = 2 for any
    // angle. At 20 degrees the centre is near y = 3.37, z = 11.4. The 0.05 is half the thickness
    // and puts the foot of the top face about level with the floor.
    o.transform().setPosition({0, std::sin(rad) * len / 2 - 0.05f, 2 + std::cos(rad) * len / 2});
    o.transform().setEulerAngles({-deg, 0, 0});
    o.addComponent<BoxCollider>().setSize({10, 0.1f, len});
    return o;
}

TEST_F(Character, StandsOnTheFloorWithoutSinking) {
    floor();
    GameObject& p = player();
    world.seconds(5);
    EXPECT_TRUE(cc(p).isGrounded());
    EXPECT_EQ(walker(p).lastFlags, CollisionBelow);
    // The position is the capsule's centre, and half its height of 2 is 1. It starts 0.08 above
    // the floor.
    const float bottom = p.transform().position().y - 1.f;
    EXPECT_GE(bottom, 0.f);
    EXPECT_LT(bottom, 0.1f);
}

TEST_F(Character, ClimbsAWalkableSlopeAndIsStoppedByASteepOne) {
    struct Case {
        float deg;
        bool climbs;
    };
    for (Case c : {Case{20.f, true}, Case{70.f, false}}) {
        SCOPED_TRACE(c.deg);
        world.emptyScene("slope" + std::to_string(int(c.deg)));
        // The fixture's helpers build into `scene`, so it must point at the new scene before
        // floor() and player() run.
        scene = &world.scene();
        floor();
        ramp(*scene, c.deg);
        GameObject& p = player();
        walker(p).velocity = {0, 0, 4};
        world.seconds(2.5);
        const Vec3 pos = p.transform().position();
        if (c.climbs) {
            EXPECT_GT(pos.y, 1.08f + 1.5f);
            EXPECT_TRUE(cc(p).isGrounded());
        } else {
            EXPECT_LT(pos.y, 1.08f + 0.35f);  // at most a step's height up the foot of it
            EXPECT_LT(pos.z, 2.5f);
            EXPECT_TRUE(walker(p).lastFlags & CollisionSides);
        }
    }
}

TEST_F(Character, WalkingOffAnEdgeLeavesTheGroundAndFalls) {
    box("Ledge", {0, -0.5f, 0}, {4, 1, 4});  // ends at z = 2
    GameObject& p = player();
    walker(p).velocity = {0, 0, 3};
    // 1.5 units at speed 3, still short of the edge at z = 2; the next second carries it well
    // past.
    world.seconds(0.5);
    EXPECT_TRUE(cc(p).isGrounded());
    world.seconds(1.0);
    EXPECT_FALSE(cc(p).isGrounded());
    EXPECT_LT(p.transform().position().y, -1.f);
    EXPECT_LT(cc(p).velocity().y, -3.f);
}

TEST_F(Character, NeverPassesThroughAWallAtRunningSpeed) {
    floor();
    box("Wall", {0, 1, 5}, {10, 4, 0.2f});  // thin: 0.2 units, less than a step at 15 units/s
    GameObject& p = player();
    walker(p).velocity = {0, 0, 15};
    world.seconds(2);
    // The wall's near face is at 4.9, and the capsule's radius of 0.5 keeps its centre at about
    // 4.4.
    EXPECT_LT(p.transform().position().z, 4.9f - 0.5f + 0.01f);
    EXPECT_EQ(walker(p).lastFlags, CollisionSides | CollisionBelow);
    EXPECT_GE(rec(p).count("hit:Wall"), 1);
    // Sliding: pushed into the wall at an angle it keeps moving along it.
    const float x0 = p.transform().position().x;
    walker(p).velocity = {5, 0, 5};
    world.seconds(1);
    // Unhindered travel along x would be 5 units.
    EXPECT_GT(p.transform().position().x, x0 + 4.f);
    EXPECT_LT(p.transform().position().z, 4.5f);
}

TEST_F(Character, StepsOntoLowLedgesButNotHighOnes) {
    floor();
    box("Step", {0, 0.15f, 3}, {4, 0.3f, 2});  // 0.3 high, the default step offset
    box("Block", {6, 0.3f, 3}, {4, 0.6f, 2});  // 0.6 high
    GameObject& p = player();
    walker(p).velocity = {0, 0, 3};
    GameObject& q = player({6, 0, 0});
    q.setName("Other");
    walker(q).velocity = {0, 0, 3};
    world.seconds(1);
    EXPECT_GT(p.transform().position().z, 2.5f);
    EXPECT_NEAR(p.transform().position().y, 1.08f + 0.3f, 0.05f);
    // Contact with the block's face at z = 2 holds the centre near 1.5, whereas free walking would
    // reach 3.
    EXPECT_LT(q.transform().position().z, 1.6f);
}

TEST_F(Character, StandingOnABodyTouchesOnlyBelowAndReportsTheBody) {
    floor();
    GameObject& crate = box("Crate", {0, 0.5f, 0}, {2, 1, 2});
    crate.addComponent<Rigidbody>().setMass(5);
    world.seconds(0.5);
    GameObject& p = player({0, 1.2f, 0});
    world.seconds(1);
    EXPECT_EQ(walker(p).lastFlags, CollisionBelow);
    ASSERT_FALSE(rec(p).hits.empty());
    const ControllerHit& h = rec(p).hits.back();
    EXPECT_EQ(&h.gameObject(), &crate);
    EXPECT_EQ(h.rigidbody, crate.getComponent<Rigidbody>());
    EXPECT_NEAR(h.normal.y, 1.f, 1e-2);
    // With zero walking velocity, the Walker's downward pull is the only motion.
    EXPECT_NEAR(h.moveDirection.y, -1.f, 1e-3);
    // Touched from the side instead: sides (and the floor below).
    GameObject& q = player({4, 0, 0});
    q.setName("Pusher");
    walker(q).velocity = {-3, 0, 0};
    // The crate's side at x = 1 stops the centre near 1.5, reached after about 0.83 s.
    world.seconds(1);
    EXPECT_EQ(walker(q).lastFlags, CollisionSides | CollisionBelow);
    EXPECT_GE(rec(q).count("hit:Crate"), 1);
}

TEST_F(Character, CeilingSetsAbove) {
    floor();
    box("Ceiling", {0, 2.5f, 0}, {10, 0.2f, 10});
    GameObject& p = player();
    // Without gravity the upward speed stays constant: 2.5 units of travel are asked for, but only
    // about 0.32 are free below the ceiling's underside at 2.4.
    walker(p).gravity = false;
    walker(p).velocity = {0, 5, 0};
    world.seconds(0.5);
    EXPECT_TRUE(walker(p).lastFlags & CollisionAbove);
    EXPECT_LT(p.transform().position().y + 1.f, 2.4f + 1e-3f);
}

}  // namespace
}  // namespace physics_test
