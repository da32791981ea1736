/*
 * Drives a small World frame by frame and checks how game objects, components and references live
 * and die. Each test registers the probe behaviours, opens an empty scene, changes it, and then
 * steps frames or seconds, because destruction takes effect only as the engine advances. Ref
 * handles are the means of observing an object after its death, since they compare equal to null
 * where a plain C++ reference would dangle. Other tests cover lookup by name, tag and type,
 * activity through the hierarchy, and world against local poses.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "probes.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

TEST(ObjectModel, RefIsNullAfterDestroyAtEndOfFrameAndThrowsWhenUsed) {
    World w({.registerTypes = probes::registerProbes});
    Scene& s = w.emptyScene();
    GameObject& door = s.createObject("Door");
    Ref<GameObject> ref(&door);
    Ref<probes::Probe> probe(&door.addComponent<probes::Probe>());
    s.destroy(door);
    EXPECT_NE(ref, nullptr) << "destruction waits for the end of the frame";
    EXPECT_EQ(s.find("Door"), nullptr) << "but find no longer sees it";
    w.frames(1);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(probe, nullptr);
    EXPECT_THROW(ref->setActive(true), MissingReference);
    EXPECT_THROW((void)probe->label, MissingReference);
    Ref<GameObject> empty;
    EXPECT_THROW(empty->name(), MissingReference);
}

TEST(ObjectModel, RefToAReusedSlotStaysNull) {
    World w({.registerTypes = probes::registerProbes});
    Scene& s = w.emptyScene();
    Ref<GameObject> old(&s.createObject("A"));
    s.destroy(*old.get());
    w.frames(1);
    GameObject& fresh = s.createObject("B");  // may take the freed slot
    // The handle must tell the old occupant from the new one, even if B sits in the very slot A
    // left.
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(Ref<GameObject>(&fresh)->name(), "B");
}

TEST(ObjectModel, FindSeesActiveObjectsOnlyAndHierarchyDecidesActivity) {
    World w({.registerTypes = probes::registerProbes});
    Scene& s = w.emptyScene();
    GameObject& parent = s.createObject("Parent");
    GameObject& child = s.createObject("Child");
    child.setTag("Player");
    child.transform().setParent(&parent.transform());
    EXPECT_EQ(s.findWithTag("Player"), &child);
    EXPECT_EQ(s.find("Parent/Child"), &child);
    parent.setActive(false);
    // Switching the parent off leaves the child's own flag alone, so switching the parent on again
    // is enough to make the child findable.
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_EQ(s.findWithTag("Player"), nullptr);
    EXPECT_EQ(s.find("Child"), nullptr);
    EXPECT_EQ(s.findByFileId("nothing"), nullptr);
    parent.setActive(true);
    EXPECT_EQ(s.find("Child"), &child);
}

TEST(ObjectModel, WorldAndLocalPoseThroughParents) {
    World w({.registerTypes = probes::registerProbes});
    Scene& s = w.emptyScene();
    GameObject& p = s.createObject("P");
    GameObject& c = s.createObject("C");
    p.transform().setPosition({10, 0, 0});
    p.transform().setEulerAngles({0, 90, 0});
    // With false the child keeps its local pose, so its unturned local rotation gives it the
    // parent's yaw of 90 below. Keeping the world pose would leave that yaw at 0.
    c.transform().setParent(&p.transform(), false);
    // Yaw 90 turns the local offset (0, 0, 2) into (2, 0, 0), and the parent's x of 10 makes 12.
    c.transform().setLocalPosition({0, 0, 2});  // 2 ahead of a parent facing +X
    const Vec3 wp = c.transform().position();
    EXPECT_NEAR(wp.x, 12, 1e-4);
    EXPECT_NEAR(wp.z, 0, 1e-4);
    EXPECT_NEAR(c.transform().eulerAngles().y, 90, 1e-3);
    // Re-parenting keeps the world pose.
    c.transform().setParent(nullptr);
    EXPECT_NEAR(c.transform().position().x, 12, 1e-4);
    c.transform().setPosition({1, 2, 3});
    // From (1, 2, 3) to (1, 2, 10) the direction is straight along +Z, so forward.z must be 1.
    c.transform().lookAt({1, 2, 10});
    EXPECT_NEAR(c.transform().forward().z, 1, 1e-4);
}

TEST(ObjectModel, DelayedDestructionCountsScaledSecondsAndStopsAtTimeScaleZero) {
    World w({.registerTypes = probes::registerProbes});
    Scene& s = w.emptyScene();
    Ref<GameObject> o(&s.createObject("Smoke"));
    // Due after 0.5 scaled seconds: 0.25 pass, the 2 paused seconds add nothing, and the last 0.3
    // bring the total to 0.55.
    s.destroy(*o.get(), 0.5);
    w.seconds(0.25);
    w.engine().setTimeScale(0);
    w.seconds(2);
    EXPECT_NE(o, nullptr) << "paused time does not count";
    w.engine().setTimeScale(1);
    w.seconds(0.3);
    EXPECT_EQ(o, nullptr);
}

TEST(ObjectModel, ComponentLookupAndDestroyHooksRunOnce) {
    // The call list is one static shared by the whole process, so entries of earlier tests must go
    // before this one counts.
    probes::calls().clear();
    World w({.registerTypes = probes::registerProbes});
    Scene& s = w.emptyScene();
    GameObject& a = s.createObject("A");
    auto& p = a.addComponent<probes::Probe>();
    p.label = "a";
    a.addComponent<probes::Quiet>();
    EXPECT_EQ(a.getComponent<probes::Probe>(), &p);
    EXPECT_EQ(s.findComponent<probes::Quiet>(), a.getComponent<probes::Quiet>());
    // Lookup by a base class matches derived components, so both Probe and Quiet are found.
    EXPECT_EQ(a.getComponents<Behaviour>().size(), 2u);
    s.destroy(a);
    s.destroy(a);  // twice is harmless
    w.frames(1);
    int destroyed = 0;
    for (auto& c : probes::calls()) destroyed += c == "a.onDestroy";
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, ABehaviourMadeByNameButNeverPlacedGoesQuietly) {
    World w({.registerTypes = probes::registerProbes});
    w.emptyScene();
    // The caller owns the component through the unique_ptr until something places it on an object.
    std::unique_ptr<Component> c = w.runtime().registry().make("Probe");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->hasOwner());
    c.reset();  // no object, no scene to leave
    EXPECT_EQ(w.errors(), 0);
}

TEST(ObjectModel, StaticsSurviveSceneSwitchesButObjectsDoNot) {
    static int counter = 0;  // stands for a game static such as the shared run speed
    World w({.registerTypes = probes::registerProbes});
    Scene& first = w.emptyScene("one");
    Ref<GameObject> kept(&first.createObject("Thing"));
    counter = 7;
    w.emptyScene("two");
    // The Ref is checked rather than the reference to the first scene, which must not be used once
    // the second has replaced it.
    EXPECT_EQ(kept, nullptr);
    EXPECT_EQ(counter, 7);
    EXPECT_EQ(w.scene().name(), "two");
}

TEST(ObjectModel, RepeatedDelayedDestroyKeepsTheEarliestTime) {
    World w({.registerTypes = probes::registerProbes});
    Scene& s = w.emptyScene();
    Ref<GameObject> o(&s.createObject("Reminder"));
    // 90 frames at 60 a second are 1.5 seconds. The first request falls due after about 1 second;
    // if each request restarted the delay, the object would still be alive at the end. Once it is
    // gone, get() returns null and no further request is made.
    for (int i = 0; i < 90; ++i) {  // asked again every frame, as some scripts do
        if (GameObject* g = o.get()) s.destroy(*g, 1.0);
        w.frames(1);
    }
    EXPECT_EQ(o, nullptr) << "gone one second after the first request, not after the last";
}
