/*
 * Checks where the chasing agents head, by comparing the agent's destination with the object it
 * should follow. Hiding works through one static flag: each spot writes it every frame, true while
 * the player is outside and false while inside, and the agents read it in their own update. The
 * order in which components are created therefore decides whether an agent reacts in the same
 * frame or the next, and which of several spots has the last word. The skull stands apart and
 * ignores the flag. Agents need a floor and a built mesh before the first frame.
 */
#include <string>

#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_agent.h"
#include "game/monsters/chase.h"
#include "monsters_fixture.h"

namespace monsters_test {
namespace {

struct Chase : MonsterScene {
    /// A 60 x 60 floor and its navigation mesh.
    void floor() {
        GameObject& f = obj("floor");
        f.transform().setPosition({0, -0.5f, -10});
        // Centred at z -10, the box spans x -30 to 30 and z -55 to 35, with its top at y 0; points
        // used as goals have to lie within that.
        f.addComponent<engine::BoxCollider>().setSize({60, 1, 90});
    }
    // Called after the floor has been placed, because the mesh is built from the scene's present
    // contents.
    void buildMesh() { ASSERT_TRUE(world.engine().service<engine::NavMesh>()->build(*scene)); }
    GameObject& point(const std::string& name, Vec3 p) {
        GameObject& o = obj(name);
        o.transform().setPosition(p);
        return o;
    }
    /// A monster with an agent and the chase behaviour `type`.
    engine::Component& monster(const std::string& name, const std::string& type, Vec3 p) {
        GameObject& o = point(name, p);
        o.addComponent<engine::NavMeshAgent>().setSpeed(3);
        return addByName(o, type);
    }
    static engine::NavMeshAgent& agentOf(engine::Component& c) {
        return *c.gameObject().getComponent<engine::NavMeshAgent>();
    }
    /// Whether the agent's destination is (on the floor) at `goal`.
    static bool headsFor(engine::Component& c, const GameObject& goal) {
        const Vec3 d = agentOf(c).destination(), g = goal.transform().position();
        // Height is left out, since a goal may float above the floor while the destination lies on
        // the mesh.
        return std::abs(d.x - g.x) < 0.3f && std::abs(d.z - g.z) < 0.3f;
    }
    /// A hiding spot: a trigger box of 2 units at `p`, with its cupboard door `cube`.
    engine::Component& spot(const std::string& name, Vec3 p, GameObject* door) {
        engine::Component& s = zoneByName(name, "Hiding_System3", p);
        // A null door leaves the field unset, which gives a spot that fails before it writes the
        // flag.
        if (door) set(s, "cube", *door);
        return s;
    }
};

TEST_F(Chase, ThePlainAgentFollowsItsTargetEveryFrame) {
    floor();
    GameObject& goal = point("goal", {8, 0, 8});
    engine::Component& m = monster("m", "AI_Script", {0, 0, -8});
    set(m, "target", goal);
    buildMesh();
    world.frames(2);
    EXPECT_TRUE(headsFor(m, goal));
    const float before = (m.transform().position() - goal.transform().position()).z;
    goal.transform().setPosition({-8, 0, 4});
    world.frames(1);
    // One frame after the goal has jumped, which shows that the destination is renewed and not
    // fixed at start.
    EXPECT_TRUE(headsFor(m, goal));
    world.seconds(2);
    EXPECT_LT(std::abs((m.transform().position() - goal.transform().position()).z), std::abs(before));
}

// The hiding-aware agent's goal for each value of the shared flag.
struct HidingCase {
    // True means chase: the spots write true while the player is outside, so the flag reads the
    // opposite way to its name.
    bool hiding;
    const char* goal;
};
const HidingCase kHidingCases[] = {{true, "target"}, {false, "waypointer"}};

TEST_F(Chase, TheHidingAwareAgentChasesWhileTheFlagIsTrueAndWithdrawsWhileFalse) {
    for (const HidingCase& c : kHidingCases) {
        SCOPED_TRACE(c.goal);
        newScene(c.goal);
        floor();
        GameObject& target = point("target", {8, 0, 8});
        GameObject& way = point("waypointer", {-8, 0, -8});
        engine::Component& m = monster("m", "AI_system3", {0, 0, 0});
        set(m, "target", target);
        set(m, "waypointer", way);
        buildMesh();
        // No spot exists in this scene, so nothing overwrites the value before the agent reads it.
        game::AI_system3::hiding = c.hiding;  // left by a spot of an earlier scene
        world.frames(2);
        EXPECT_TRUE(headsFor(m, c.hiding ? target : way));
    }
}

TEST_F(Chase, BeforeAnySpotHasRunAgentsHeadForTheirWaypointer) {
    floor();
    GameObject& target = point("target", {8, 0, 8});
    GameObject& way = point("waypointer", {-8, 0, -8});
    engine::Component& m = monster("m", "AI_system3", {0, 0, 0});
    set(m, "target", target);
    set(m, "waypointer", way);
    buildMesh();
    world.frames(2);
    // With no spot to raise it, the flag is false, and false sends the agent to its waypointer.
    EXPECT_TRUE(headsFor(m, way));
}

TEST_F(Chase, WalkingIntoASpotTurnsEveryAgentAwayAndWalkingOutTurnsThemBack) {
    floor();
    // Created inactive so that being on after the first frames proves the spot switched it on.
    GameObject& door = obj("cupboardDoor", false);
    GameObject& target = point("target", {8, 0, 8});
    GameObject& way = point("waypointer", {-8, 0, -8});
    // The creation order m1, spot, m2 is the point of the set-up: it puts one agent before the
    // spot in the frame and one after it.
    engine::Component& m1 = monster("m1", "AI_system3", {0, 0, 0});
    engine::Component& s = spot("spot", {0, 1, -20}, &door);
    engine::Component& m2 = monster("m2", "AI_system3", {4, 0, 0});  // updated after the spot
    for (engine::Component* m : {&m1, &m2}) {
        set(*m, "target", target);
        set(*m, "waypointer", way);
    }
    buildMesh();
    world.frames(2);
    EXPECT_TRUE(door.activeSelf());  // switched on at start
    EXPECT_TRUE(game::AI_system3::hiding);
    EXPECT_TRUE(headsFor(m1, target));
    EXPECT_TRUE(headsFor(m2, target));

    moveTo({0, 1.1f, -20});
    EXPECT_TRUE(get(s, "trigger").b);
    EXPECT_FALSE(door.activeSelf());
    EXPECT_FALSE(game::AI_system3::hiding);
    EXPECT_TRUE(headsFor(m2, way));     // in the same frame: it runs after the spot
    EXPECT_TRUE(headsFor(m1, target));  // one frame late: it ran before the spot
    world.frames(1);
    EXPECT_TRUE(headsFor(m1, way));

    leave();
    EXPECT_TRUE(door.activeSelf());
    // The agent m1 needs this extra frame again, as it read the flag before the spot had changed
    // it.
    world.frames(1);
    EXPECT_TRUE(headsFor(m1, target));
    EXPECT_TRUE(headsFor(m2, target));
}

TEST_F(Chase, OnlyThePlayerHides) {
    floor();
    GameObject& door = obj("cupboardDoor");
    spot("spot", {0, 1, -20}, &door);
    GameObject& crate = point("crate", {0, 1.1f, -40});
    // Gives the crate a body that can enter the spot, so that its being ignored comes from not
    // being the player.
    crate.addComponent<engine::CharacterController>();
    buildMesh();
    world.frames(1);
    crate.transform().setPosition({0, 1.1f, -20});
    world.frames(2);
    EXPECT_TRUE(door.activeSelf());
    EXPECT_TRUE(game::AI_system3::hiding);
}

TEST_F(Chase, WithTwoSpotsTheFlagIsWhateverTheLastSpotInTheFrameWrote) {
    floor();
    GameObject& doorA = obj("doorA");
    GameObject& doorB = obj("doorB");
    spot("A", {0, 1, -20}, &doorA);
    spot("B", {10, 1, -20}, &doorB);
    buildMesh();
    world.frames(1);
    // Spot A writes false because the player is inside it, then B, created later, writes true over
    // it.
    moveTo({0, 1.1f, -20});  // inside A, outside B: B writes last
    EXPECT_FALSE(doorA.activeSelf());
    EXPECT_TRUE(game::AI_system3::hiding);
    // Now A writes true first and B overwrites it with false.
    moveTo({10, 1.1f, -20});  // inside B
    EXPECT_FALSE(game::AI_system3::hiding);
}

TEST_F(Chase, TheFlagOutlivesTheSceneAndASpotWithoutItsObjectNeverWritesIt) {
    floor();
    GameObject& door = obj("door");
    spot("spot", {0, 1, -20}, &door);
    world.frames(1);
    moveTo({0, 1.1f, -20});
    // This false is the value that has to survive the change of scene below.
    EXPECT_FALSE(game::AI_system3::hiding);

    newScene("next");
    spot("broken", {0, 1, -20}, nullptr);
    world.frames(3);
    EXPECT_FALSE(game::AI_system3::hiding);  // still the old scene's value
    EXPECT_GT(world.errors(), 0);
}

TEST_F(Chase, TheSkullIgnoresThePlayerAndChasesTheCubeForGoodAfterOneTouch) {
    floor();
    GameObject& goal = point("goal", {10, 0, -30});
    // Assigned although it must never be used: a skull that reacted to the player would have
    // somewhere to go and be noticed.
    GameObject& playGoal = point("playGoal", {-10, 0, -30});
    engine::Component& skull = monster("skull", "AI_systemForSkull", {0, 0, 0});
    auto& box = skull.gameObject().addComponent<engine::SphereCollider>();
    box.setRadius(1.5f);
    box.setTrigger(true);
    set(skull, "target_cube", goal);
    set(skull, "target_play", playGoal);
    GameObject& cube = point("cube", {0, 1, 30});
    // The tag is what the skull reacts to; the place it then heads for is the separate goal
    // object.
    cube.setTag("cube");
    auto& cc = cube.addComponent<engine::CharacterController>();
    cc.setRadius(0.4f);
    buildMesh();
    world.frames(2);
    const Vec3 still = skull.transform().position();
    moveTo({0, 1.1f, 0});  // the player walks into the skull
    world.seconds(1);
    EXPECT_FALSE(agentOf(skull).hasPath());
    EXPECT_LT(glm::length(skull.transform().position() - still), 0.05f);

    // At 0.5 units along z the cube lies well inside the trigger radius of 1.5.
    cube.transform().setPosition({0, 1.1f, 0.5f});
    world.frames(2);
    // Taken far away again, so the chase that follows cannot depend on continued contact.
    cube.transform().setPosition({0, 1.1f, 30});
    world.frames(2);
    EXPECT_TRUE(headsFor(skull, goal));
    world.seconds(1);
    EXPECT_TRUE(headsFor(skull, goal));
    // At speed 3 one second allows far more than this, so the check only separates moving from
    // standing still.
    EXPECT_GT(glm::length(skull.transform().position() - still), 0.5f);
}

}  // namespace
}  // namespace monsters_test
