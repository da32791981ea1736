/*
 * Runs a navigation mesh and its agents in a small scene written to disk for each test, and checks
 * paths, steering, avoidance, teleports, trigger contact and unusable colliders. The fixture's
 * load() has to come first, because nav() and agentAt() use the world it creates. agentAt() puts
 * an agent and a Chase on one object: a test either gives the Chase a target, which then sets the
 * destination each frame, or leaves it null and sets destinations itself. Tests step the world by
 * seconds or frames and then read positions, logs and counters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/scene.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics_world.h"
#include "support/world.h"

namespace {

using namespace engine;

/// Re-issues its target's position as the destination every frame, as the chase behaviours do.
class Chase : public Behaviour {
public:
    // Not owned. While it is null, update() leaves the agent's destination alone and only watches
    // for the wall.
    GameObject* target = nullptr;
    float closest = 1e9f;
    // Stays true once set, so a test that looks only at the end still learns of a crossing on the
    // way. It tests the object's centre, not its full width.
    bool insideWall = false;
    void update() override {
        if (target) gameObject().getComponent<NavMeshAgent>()->setDestination(target->transform().position());
        const Vec3 p = transform().position();
        // The wall of the fixture spans x -6..6 at z 4.5..5.5.
        if (p.x > -6 && p.x < 6 && p.z > 4.5f && p.z < 5.5f) insideWall = true;
    }
};

// Keeps every entry in order, repeats included, so a trigger entered twice shows up as two events.
class Recorder : public Behaviour {
public:
    std::vector<std::string> events;
    void onTriggerEnter(Collider& c) override { events.push_back("enter:" + c.gameObject().name()); }
};

struct Nav : ::testing::Test {
    testing_support::TempDir dir;
    std::unique_ptr<testing_support::World> world;
    // Points into `world`, so it is valid only until load() replaces that world.
    Scene* scene = nullptr;

    // A 30 x 30 floor with a wall across the middle (a gap at each end), then the objects of `extra`.
    void load(const std::string& extra = "", const std::string& settings = "") {
        // `extra` follows the last object of the list directly, so it has to begin with a comma,
        // while `settings` goes inside its own braces without one.
        std::ofstream(dir.path() + "/build.json") << R"({"scenes": ["nav"]})";
        std::ofstream(dir.path() + "/nav.json") << R"({"scene": "nav", "settings": {)" << settings << R"(},
          "objects": [
            {"id": "floor", "name": "Floor", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
            {"id": "wall", "name": "Wall", "position": [0, 1, 5],
             "components": [{"type": "BoxCollider", "size": [12, 2, 1]}]},
            {"id": "zone", "name": "Zone", "position": [0, 1, 12],
             "components": [{"type": "BoxCollider", "isTrigger": true, "size": [30, 2, 1]},
                            {"type": "Recorder"}]},
            {"id": "goal", "name": "Goal", "position": [0, 0, 10]})"
                                                << extra << "]}";
        // The types are registered before the scene is loaded, since the zone names its "Recorder"
        // component by that string.
        world = std::make_unique<testing_support::World>(
            testing_support::WorldOptions{.scenesDir = dir.path(), .registerTypes = [](Registry& r) {
                                              r.add<Chase>("Chase");
                                              r.add<Recorder>("Recorder");
                                          }});
        // A failed ASSERT leaves load() only; the calling test goes on.
        ASSERT_TRUE(world->load("nav"));
        scene = &world->scene();
    }
    NavMesh& nav() { return *world->engine().service<NavMesh>(); }
    // The position is set before the agent is added, because tests ask isOnNavMesh() right after
    // this call, with no frame in between. The Chase comes last and expects the agent on the same
    // object.
    GameObject& agentAt(const char* name, Vec3 pos, float stopping = 0.f) {
        GameObject& o = scene->createObject(name);
        o.transform().setPosition(pos);
        auto& a = o.addComponent<NavMeshAgent>();
        a.setStoppingDistance(stopping);
        a.setSpeed(4);
        o.addComponent<Chase>();
        return o;
    }
};

TEST_F(Nav, MeshIsBuiltFromStaticCollidersWithTheSceneSettings) {
    load("", R"("nav": {"agentRadius": 0.4, "agentHeight": 1.8})");
    ASSERT_TRUE(nav().hasMesh());
    EXPECT_GT(nav().polygonCount(), 0);
    // The wall is an obstacle (the path bends round it), the trigger is not (nothing cut out at z = 12).
    const auto path = nav().findPath({0, 0, 0}, {0, 0, 10});
    // A straight path has two points, its start and its end, so a third means a corner.
    ASSERT_GE(path.size(), 3u);
    EXPECT_NEAR(path.back().z, 10.f, 0.1f);
    // Were the trigger cut out, its 11.5..12.5 grown by the 0.4 radius would leave no mesh from
    // 11.6 - 0.5 = 11.1 to 12.9, and nothing within 0.2 of z = 12.
    auto onZone = nav().nearestPoint({0, 0, 12}, 0.2f);
    ASSERT_TRUE(onZone);
    EXPECT_NEAR(onZone->z, 12.f, 0.05f);
    // Off the floor there is nothing near.
    EXPECT_FALSE(nav().nearestPoint({0, 0, 40}, 2.f));
}

TEST_F(Nav, AgentReachesAGoalAroundAnObstacleAndStopsWithinItsStoppingDistance) {
    load();
    GameObject& a = agentAt("Monster", {0, 0, 0}, 1.5f);
    a.getComponent<Chase>()->target = scene->find("Goal");
    // The way round is over 16 units, a little more than 4 s at 4 units/s, so 10 s leaves time to
    // stop as well.
    world->seconds(10);
    const float d = glm::distance(a.transform().position(), Vec3(0, 0, 10));
    EXPECT_LE(d, 1.5f + 0.3f);
    EXPECT_GE(d, 1.5f - 0.3f);
    EXPECT_FALSE(a.getComponent<Chase>()->insideWall);
    EXPECT_LE(a.getComponent<NavMeshAgent>()->remainingDistance(), 1.5f + 0.05f);
    EXPECT_NEAR(glm::length(a.getComponent<NavMeshAgent>()->velocity()), 0.f, 0.1f);
}

TEST_F(Nav, RepeatingTheSameDestinationAsksForNoNewPath) {
    load();
    GameObject& a = agentAt("Monster", {0, 0, 0});
    a.getComponent<Chase>()->target = scene->find("Goal");
    world->frames(60);
    // Chase set the destination in each of the 60 frames, yet only the first call may count as a
    // request.
    EXPECT_EQ(nav().moveRequests(), 1);
    scene->find("Goal")->transform().setPosition({3, 0, 10});  // the target moved: one new request
    world->frames(10);
    EXPECT_EQ(nav().moveRequests(), 2);
}

TEST_F(Nav, DestinationOffTheMeshLeadsToTheNearestReachablePoint) {
    load();
    GameObject& a = agentAt("Monster", {0, 0, 10});
    auto& agent = *a.getComponent<NavMeshAgent>();
    EXPECT_TRUE(agent.setDestination({20, 0, 10}));  // 5 units beyond the floor's edge at x = 15
    world->seconds(6);
    // The floor ends at x = 15 and the mesh keeps the agent's radius of 0.5 away from the edge,
    // which gives 14.5. destination() reports that point too, not the 20 that was asked for.
    EXPECT_NEAR(a.transform().position().x, 15.f - 0.5f, 0.3f);
    EXPECT_NEAR(agent.destination().x, 14.5f, 0.3f);
}

TEST_F(Nav, AgentsAvoidEachOther) {
    load();
    GameObject& a = agentAt("A", {-3, 0, 10});
    // The lines are only 0.1 apart in z, so without avoidance the two would pass almost through
    // each other.
    GameObject& b = agentAt("B", {3, 0, 10.1f});
    a.getComponent<NavMeshAgent>()->setDestination({3, 0, 10});
    b.getComponent<NavMeshAgent>()->setDestination({-3, 0, 10});
    float closest = 1e9f;
    // The smallest distance occurs somewhere in mid-walk, so it has to be sampled after every
    // frame.
    for (int i = 0; i < 300; ++i) {
        world->frames(1);
        closest = std::min(closest, glm::distance(a.transform().position(), b.transform().position()));
    }
    EXPECT_GT(closest, 0.7f);  // two radii of 0.5, with some give
    EXPECT_LT(glm::distance(a.transform().position(), Vec3(3, 0, 10)), 0.3f);
    EXPECT_LT(glm::distance(b.transform().position(), Vec3(-3, 0, 10)), 0.3f);
}

TEST_F(Nav, WarpAndTeleportPutTheAgentWhereTold) {
    load();
    GameObject& a = agentAt("A", {-3, 0, 10});
    auto& agent = *a.getComponent<NavMeshAgent>();
    ASSERT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.warp({8, 0, -8}));
    // The warp shows in the transform at once; the check after two more frames makes sure the
    // agent does not pull the object back to its old place.
    EXPECT_NEAR(glm::distance(a.transform().position(), Vec3(8, 0, -8)), 0.f, 0.05f);
    world->frames(2);
    EXPECT_NEAR(glm::distance(a.transform().position(), Vec3(8, 0, -8)), 0.f, 0.05f);
    // Writing the transform directly counts as a teleport too: the agent has to take over the new
    // position instead of restoring its own.
    a.transform().setPosition({-8, 0, -8});
    world->frames(2);
    EXPECT_NEAR(glm::distance(a.transform().position(), Vec3(-8, 0, -8)), 0.f, 0.05f);
    EXPECT_FALSE(agent.warp({0, 0, 40}));  // off the mesh: stays
    EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(Nav, AnAgentsColliderEntersTriggers) {
    load(R"(, {"id": "skull", "name": "Skull", "position": [0, 0, 10],
              "components": [{"type": "NavMeshAgent", "speed": 4},
                             {"type": "SphereCollider", "center": [0, 1, 0], "radius": 0.5}]})");
    GameObject* skull = scene->find("Skull");
    ASSERT_NE(skull, nullptr);
    // The zone spans z 11.5..12.5 and the sphere's radius is 0.5, so it starts outside, with its
    // front at 10.5, and first touches at z = 11. The 4 units take about a second of the three.
    skull->getComponent<NavMeshAgent>()->setDestination({0, 0, 14});
    world->seconds(3);
    EXPECT_EQ(scene->find("Zone")->getComponent<Recorder>()->events,
              (std::vector<std::string>{"enter:Skull"}));
    // The agent's own collider is not part of the mesh: the mesh under its start point is intact.
    EXPECT_TRUE(nav().nearestPoint({0, 0, 10}, 0.2f));
}

TEST_F(Nav, AgentOffAnyMeshIsReportedNotCrashed) {
    load();
    GameObject& a = agentAt("Lost", {0, 0, 60});
    EXPECT_FALSE(a.getComponent<NavMeshAgent>()->isOnNavMesh());
    // The destination is on the mesh, but the call still fails because the agent itself is not.
    EXPECT_FALSE(a.getComponent<NavMeshAgent>()->setDestination({0, 0, 0}));
    world->frames(5);
    EXPECT_TRUE(world->logged("not close enough to the navigation mesh"));
    EXPECT_NEAR(a.transform().position().z, 60.f, 1e-4);
}

}  // namespace

namespace {

TEST_F(Nav, AStoppedAgentKeepsItsDestinationAndGoesOnWhenResumed) {
    load();
    GameObject& a = agentAt("A", {-8, 0, 10});
    auto& agent = *a.getComponent<NavMeshAgent>();
    agent.setDestination({8, 0, 10});
    // The 16 units need at least 4 s, so the agent is still on its way when it is stopped.
    world->seconds(1);
    agent.setStopped(true);
    world->seconds(1);  // coasts to a halt
    // Taken only after the braking second; measured earlier, the coasting would count as movement.
    const Vec3 held = a.transform().position();
    world->seconds(1);
    EXPECT_NEAR(glm::distance(a.transform().position(), held), 0.f, 0.01f);
    EXPECT_NEAR(agent.destination().x, 8.f, 0.05f);
    agent.setStopped(false);
    world->seconds(5);
    EXPECT_LT(glm::distance(a.transform().position(), Vec3(8, 0, 10)), 0.3f);
}

}  // namespace

namespace {

TEST_F(Nav, AgentTurnsTowardWhereItWalksAtMostItsAngularSpeed) {
    load();
    GameObject& a = agentAt("A", {-8, 0, 10});  // facing +z
    auto& agent = *a.getComponent<NavMeshAgent>();
    agent.setAngularSpeed(90);
    agent.setDestination({8, 0, 10});  // along +x: a quarter turn to the right
    // Yaw in degrees from +z toward +x: facing +z gives atan2(0, 1) = 0 and facing +x gives
    // atan2(1, 0) = 90.
    auto yaw = [&] {
        const Vec3 f = a.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    };
    world->seconds(0.5);
    // Half a second at 90 degrees a second allows 45 degrees at most; the lower bound shows that
    // the turn is well under way.
    EXPECT_GT(yaw(), 25.f);
    EXPECT_LE(yaw(), 45.f + 2.f) << "no more than 90 degrees a second";
    world->seconds(1.5);
    // After 2 s the limit would allow 180 degrees, so this also checks that the turn ends at the
    // walking direction. The walk takes at least 4 s, so the agent is still moving.
    EXPECT_NEAR(yaw(), 90.f, 3.f);
    EXPECT_NEAR(a.transform().forward().y, 0.f, 1e-4) << "it stays upright";
}

}  // namespace

// Colliders whose pose is not finite, or whose size overflows it, are left out of the mesh (each logged
// once) and the rest builds as before; a floor too wide for the grid is refused, not allocated.
TEST_F(Nav, CollidersWithANonFinitePoseAreLeftOutOfTheMesh) {
    load();
    const float inf = std::numeric_limits<float>::infinity();
    // These objects are added after load() has built its mesh, so they matter only once build() is
    // called again.
    auto add = [&](const char* name, Vec3 pos, Vec3 scale, Vec3 size) {
        GameObject& o = scene->createObject(name);
        o.transform().setPosition(pos);
        o.transform().setLocalScale(scale);
        o.addComponent<BoxCollider>().setSize(size);
    };
    add("Infinite", {0, 1, -8}, Vec3(inf), {1, 1, 1});
    add("NotANumber", {std::nanf(""), 1, -8}, Vec3(1), {1, 1, 1});
    // The scale is finite, just under the largest float of about 3.4e38, but 4 times it overflows
    // to infinity.
    add("Overflow", {0, 1, -8}, Vec3(3e38f), {4, 4, 4});
    ASSERT_TRUE(nav().build(*scene));
    const auto path = nav().findPath({0, 0, 0}, {0, 0, 10});
    ASSERT_GE(path.size(), 3u);
    EXPECT_NEAR(path.back().z, 10.f, 0.1f);
    for (const char* name : {"'Infinite'", "'NotANumber'", "'Overflow'"}) {
        int n = 0;
        for (auto& [lv, s] : world->logs())
            n += s.find(std::string("Navigation: object ") + name) != std::string::npos;
        EXPECT_EQ(n, 1) << name;
    }
    const auto before = world->logs().size();
    nav().build(*scene);
    // Comparing the whole log's length means that any new line fails, not just a repeated one
    // about these three objects.
    EXPECT_EQ(world->logs().size(), before) << "a second build logs nothing new";

    // Finite in pose and size, so it is its extent that makes build() return false, and the whole
    // build fails instead of leaving out this one collider.
    add("Vast", {0, -2, 0}, Vec3(1), {20000, 1, 20000});
    EXPECT_FALSE(nav().build(*scene));
    EXPECT_TRUE(world->logged("no mesh is built"));
}
