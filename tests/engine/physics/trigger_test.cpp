/*
 * Checks which enter and exit events trigger colliders send, to which behaviours, and when within
 * a frame. A typical test puts a Recorder on a trigger box, brings in something with a body, runs
 * frames and compares the recorded strings in order. Moving a transform or switching an object
 * sends nothing by itself: the events come with the physics of the following frames, so each
 * change is followed by a run of the world before the check.
 */
#include <stdexcept>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using Triggers = PhysicsScene;

TEST_F(Triggers, CapsuleWalkedThroughABoxGivesOneEnterAndOneLeaveOnBothObjects) {
    floor();
    GameObject& zone = box("Zone", {0, 1, 3}, {2, 2, 2}, true);
    zone.addComponent<Recorder>();
    GameObject& p = player({0, 0, 0});
    // The zone covers z = 2 to 4. A capsule reaching 0.5 ahead and behind touches it at z = 1.5
    // and clears it at 4.5, after about 0.5 s and 1.5 s at this speed.
    walker(p).velocity = {0, 0, 3};
    world.seconds(3);  // from z = 0 to z = 9: in at ~1.5, out at ~4.5

    EXPECT_EQ(rec(zone).events, (std::vector<std::string>{"enter:Player", "exit:Player"}));
    // One tag is kept for each event, so the enter and the exit both add the player's.
    EXPECT_EQ(rec(zone).otherTags, (std::vector<std::string>{"Player", "Player"}));
    EXPECT_EQ(rec(p).count("enter:Zone"), 1);
    EXPECT_EQ(rec(p).count("exit:Zone"), 1);
    // Both objects hear the meeting, but the trace holds a single entry for the pair, written from
    // the trigger's side.
    EXPECT_EQ(world.events("trigger.enter").size(), 1u);
    EXPECT_EQ(world.events("trigger.exit").size(), 1u);
    EXPECT_NE(world.events("trigger.enter")[0].find("\"trigger\":\"Zone\",\"other\":\"Player\""),
              std::string::npos);
}

TEST_F(Triggers, EnterComesBeforeTheUpdateOfTheSameFrame) {
    GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.addComponent<Recorder>();
    world.frames(3);
    // The count so far is the mark that shows on which side of the next update the enter arrives.
    const int before = rec(zone).updates;
    // A body put inside the zone: its enter must come in the next frame's physics, before that update.
    GameObject& ball = scene->createObject("Ball");
    ball.transform().setPosition({0, 0, 0});
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>().setKinematic(true);
    world.frames(1);
    ASSERT_EQ(rec(zone).events, (std::vector<std::string>{"enter:Ball"}));
    // The Recorder notes its update count with each event. A count still equal to the earlier one
    // means the enter came first; one higher would mean it came after the update.
    EXPECT_EQ(rec(zone).updatesAt[0], before);
    EXPECT_EQ(rec(zone).updates, before + 1);
}

TEST_F(Triggers, EachColliderOfAnObjectCountsOnItsOwn) {
    GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.addComponent<Recorder>();
    // Two spheres 1.5 apart on one kinematic body; moving it +x lets the left one stay inside.
    GameObject& twin = scene->createObject("Twin");
    twin.transform().setPosition({0, 0, 0});
    twin.addComponent<SphereCollider>().setRadius(0.2f);
    auto& right = twin.addComponent<SphereCollider>();
    right.setRadius(0.2f);
    // The zone ends at x = 1 and this sphere spans 1.3 to 1.7, so it begins outside.
    right.setCenter({1.5f, 0, 0});
    twin.addComponent<Rigidbody>().setKinematic(true);
    world.frames(2);
    EXPECT_EQ(rec(zone).events, (std::vector<std::string>{"enter:Twin"}));  // only the left one starts inside
    // The spheres now sit at x = -1 and 0.5. The left one was inside already, so only the right
    // one adds an enter.
    twin.transform().setPosition({-1.f, 0, 0});                             // both inside
    world.frames(2);
    EXPECT_EQ(rec(zone).count("enter:Twin"), 2);
    twin.transform().setPosition(
        {-2.f, 0, 0});  // the left one (x = -2) leaves, the right one (x = -0.5) stays
    world.frames(2);
    // An exit is sent although the object still has a collider inside: events belong to pairs of
    // colliders, so a handler must not read one exit as the whole object having left.
    EXPECT_EQ(rec(zone).count("exit:Twin"), 1);
    EXPECT_EQ(rec(zone).count("enter:Twin"), 2);
}

TEST_F(Triggers, OnlyPairsWithAMovingSideReport) {
    GameObject& zone = box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    zone.addComponent<Recorder>();
    // The crate spans x = 0.7 to 1.7, well inside the zone's edge at 2, so an event for it would
    // show up in the exact list below.
    box("Crate", {1.2f, 0, 0}, {1, 1, 1});  // static inside a static trigger: nothing
    GameObject& rock = scene->createObject("Rock");
    rock.transform().setPosition({0, 5, 0});
    rock.addComponent<SphereCollider>().setRadius(0.25f);
    rock.addComponent<Rigidbody>();  // falls through the zone: a non-player collider, tag "Untagged"
    // The rock touches the zone at y = 2.25 and clears it at -2.25. That fall of 7.25 takes about
    // 1.2 s at 9.8, and there is no floor to stop it.
    world.seconds(1.5);
    EXPECT_EQ(rec(zone).events, (std::vector<std::string>{"enter:Rock", "exit:Rock"}));
    EXPECT_EQ(rec(zone).otherTags[0], "Untagged");
}

TEST_F(Triggers, MovingTriggerMeetsStaticColliders) {
    box("Wall", {0, 0, 5}, {4, 4, 0.5f});
    GameObject& prop = scene->createObject("Prop");
    prop.addComponent<BoxCollider>().setTrigger(true);
    // The wall has no body, so the trigger's own kinematic body is what makes this a pair with a
    // moving side.
    prop.addComponent<Rigidbody>().setKinematic(true);
    prop.addComponent<Recorder>();
    world.frames(1);
    // The wall's near face is at z = 4.75, so a unit box centred at 4.5 reaches 0.25 into it.
    prop.transform().setPosition({0, 0, 4.5f});  // carried into the wall
    world.frames(1);
    EXPECT_EQ(rec(prop).events, (std::vector<std::string>{"enter:Wall"}));
}

TEST_F(Triggers, DeactivatedOrDestroyedInsideSendsNoLeave) {
    GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.addComponent<Recorder>();
    // The balls keep the default position at the origin, which is the middle of the zone.
    auto makeBall = [&](const char* name) -> GameObject& {
        GameObject& b = scene->createObject(name);
        b.addComponent<SphereCollider>().setRadius(0.2f);
        b.addComponent<Rigidbody>().setKinematic(true);
        return b;
    };
    GameObject& a = makeBall("A");
    GameObject& b = makeBall("B");
    world.frames(2);
    a.setActive(false);
    // The reference b must not be used after this; the checks below go by the recorded names only.
    scene->destroy(b);
    world.frames(3);
    EXPECT_EQ(rec(zone).events, (std::vector<std::string>{"enter:A", "enter:B"}));
    // Switched on again while still inside: it enters anew.
    a.setActive(true);
    world.frames(2);
    // Two enters with no exit between them: a handler that counts who is inside cannot rely on
    // enters and exits balancing.
    EXPECT_EQ(rec(zone).count("enter:A"), 2);
}

// A behaviour whose enter handler fails every time, used to show that the exception does not
// escape the frame or silence other behaviours.
class Thrower : public Behaviour {
public:
    void onTriggerEnter(Collider&) override { throw std::runtime_error("boom"); }
};

TEST_F(Triggers, AFailingHandlerIsLoggedAndTheOthersStillRun) {
    GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    // Added before the Recorder, so if handlers run in the order of adding, the throw comes first
    // and would cut the Recorder off if nothing caught it.
    zone.addComponent<Thrower>();
    zone.addComponent<Recorder>();
    GameObject& ball = scene->createObject("Ball");
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>().setKinematic(true);
    world.frames(2);
    EXPECT_EQ(rec(zone).events, (std::vector<std::string>{"enter:Ball"}));
    EXPECT_TRUE(world.logged("boom"));
}

TEST_F(Triggers, TeleportedTriggerFollowsItsTransform) {
    floor();
    GameObject& p = player({0, 0, 0});
    GameObject& zone = box("Zone", {20, 1, 0}, {2, 2, 2}, true);
    zone.addComponent<Recorder>();
    world.frames(3);
    EXPECT_TRUE(rec(zone).events.empty());
    // The zone has no body of its own; the player is the side that lets this pair report, even
    // though it is the zone that jumps.
    zone.transform().setPosition(p.transform().position());
    world.frames(2);
    EXPECT_EQ(rec(zone).events, (std::vector<std::string>{"enter:Player"}));
    // Parenting: moving a parent moves a child's trigger away.
    GameObject& holder = scene->createObject("Holder");
    // The holder is still at the origin here, so the zone stays on the player until the next line
    // moves its parent by 30.
    zone.transform().setParent(&holder.transform());
    holder.transform().setPosition({30, 0, 0});
    world.frames(2);
    EXPECT_EQ(rec(zone).count("exit:Player"), 1);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(Triggers, DisabledBehavioursHearNothing) {
    GameObject& zone = box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    // Two Recorders share the object, so the test keeps a reference to each instead of looking one
    // up by type.
    Recorder& off = zone.addComponent<Recorder>();
    off.setEnabled(false);
    Recorder& on = zone.addComponent<Recorder>();
    GameObject& ball = scene->createObject("Ball");
    ball.addComponent<SphereCollider>();
    ball.addComponent<Rigidbody>().setKinematic(true);
    world.frames(2);
    EXPECT_TRUE(off.events.empty());
    EXPECT_EQ(on.events, (std::vector<std::string>{"enter:Ball"}));
}

}  // namespace
}  // namespace physics_test
