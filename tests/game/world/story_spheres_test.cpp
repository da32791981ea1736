// Every story sphere walked through: enter, the action input (for the notes), leave, enter again.
#include <string>

#include "engine/input/input.h"
#include "game/world/story_spheres.h"
#include "world_fixture.h"

namespace world_test {
namespace {

// The kind decides which fields a sphere must have and what entering it does: show the panel, also
// destroy a wall, or show a reminder first.
enum class SphereKind { Plain, DeleteWall, Note };
// HeldE goes through the virtual button "E", KeyE through the keyboard key. The two are separate
// inputs, as the last test shows.
enum class NotePress { None, HeldE, KeyE };

struct SphereCase {
    // Serves both as the type name to create and as the test's name, so it must be unique in the
    // table.
    const char* member;
    SphereKind kind;
    NotePress press;
};

// clang-format off
const SphereCase kSpheres[] = {
    {"Storysphere1",                     SphereKind::Plain,      NotePress::None},
    {"Storysphere1_egg1",                SphereKind::Plain,      NotePress::None},
    {"Storysphere1_egg2",                SphereKind::Plain,      NotePress::None},
    {"Storysphere1_egg3",                SphereKind::Plain,      NotePress::None},
    {"Storysphere1_deleteWall",          SphereKind::DeleteWall, NotePress::None},
    {"Storysphere1_deleteWall_col2",     SphereKind::DeleteWall, NotePress::None},
    {"Storysphere1_Kraftpaper",          SphereKind::Note,       NotePress::HeldE},
    {"Storysphere1_Kraftpaper_paradise", SphereKind::Note,       NotePress::KeyE},
};
// clang-format on

struct StorySpheres : WorldScene, ::testing::WithParamInterface<SphereCase> {
    // The held button needs one frame while it is down to be read, then one after the release so
    // that it doesn't carry over into the next step.
    void press(NotePress p) {
        if (p == NotePress::HeldE) {
            hold("E");
            world.frames(1);
            release("E");
            world.frames(1);
        } else if (p == NotePress::KeyE) {
            tapKey(engine::Key::E);
        }
    }
};

TEST_P(StorySpheres, ShowTheirPanelOnlyWhileThePlayerIsInside) {
    const SphereCase& c = GetParam();
    GameObject& panel = obj("panel", false);
    GameObject& remind = obj("remind", false);
    // A Ref, unlike the plain references above, reads as null once the sphere destroys the wall.
    engine::Ref<GameObject> wall = &obj("wall");
    engine::Component& s = zoneByName("sphere", c.member);
    EXPECT_TRUE(setField(s, "StoryPanel", engine::Value::object(&panel)));
    // setField returns whether the field exists, so these two lines also check that only the wall
    // kind has Wall and only notes have remind. A plain sphere must refuse both.
    EXPECT_EQ(setField(s, "Wall", engine::Value::object(wall.get())), c.kind == SphereKind::DeleteWall);
    EXPECT_EQ(setField(s, "remind", engine::Value::object(&remind)), c.kind == SphereKind::Note);
    world.frames(1);

    // A monster or a prop walking in changes nothing.
    GameObject& other = obj("monster");
    other.transform().setPosition({0, 1, 0});
    other.addComponent<engine::CharacterController>();
    world.frames(2);
    // Proves the monster really entered the trigger. Without it, an unchanged panel could just
    // mean that nothing touched the sphere.
    EXPECT_EQ(traced("trigger.enter", "\"other\":\"monster\""), 1);
    // The monster is switched off before the player comes, so what follows is the player's doing
    // alone.
    other.setActive(false);
    world.frames(1);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_NE(wall, nullptr);

    enter(s);
    world.frames(1);
    if (c.kind == SphereKind::Note) {
        EXPECT_FALSE(panel.activeSelf()) << "only the reminder on entering";
        EXPECT_TRUE(remind.activeSelf());
        press(c.press);
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_FALSE(remind.activeSelf());
    } else {
        EXPECT_TRUE(panel.activeSelf());
        EXPECT_EQ(wall == nullptr, c.kind == SphereKind::DeleteWall);
    }

    leave();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FALSE(remind.activeSelf());

    // On the second visit the wall is already gone, and a note must start again from its reminder,
    // with the earlier press forgotten.
    enter(s);
    world.frames(1);
    EXPECT_EQ(panel.activeSelf(), c.kind != SphereKind::Note) << "a note needs another press";
    EXPECT_EQ(remind.activeSelf(), c.kind == SphereKind::Note);
    EXPECT_EQ(world.errors(), 0) << "destroying the wall again does nothing";
}

INSTANTIATE_TEST_SUITE_P(Members, StorySpheres, ::testing::ValuesIn(kSpheres),
                         [](const ::testing::TestParamInfo<SphereCase>& i) {
                             return std::string(i.param.member);
                         });

TEST_F(WorldScene, TheKraftpaperNoteReadsHeldEAndTheParadiseNoteThePressOfKeyE) {
    GameObject& p1 = obj("p1", false);
    GameObject& r1 = obj("r1", false);
    auto& held = zone<game::Storysphere1_Kraftpaper>("held", {0, 1, 0});
    held.StoryPanel = &p1;
    held.remind = &r1;
    GameObject& p2 = obj("p2", false);
    GameObject& r2 = obj("r2", false);
    // The zones are centred half a unit apart in z. From 0.25 the player stands in both, so each
    // input reaches both notes and only the right one may answer.
    auto& paradise = zone<game::Storysphere1_Kraftpaper_paradise>("paradise", {0, 1, 0.5f});
    paradise.StoryPanel = &p2;
    paradise.remind = &r2;
    world.frames(1);
    moveTo({0, 1, 0.25f});  // inside both
    ASSERT_TRUE(held.Door && paradise.Door);
    hold("E");
    world.frames(1);
    EXPECT_TRUE(p1.activeSelf());
    EXPECT_FALSE(p2.activeSelf()) << "the virtual button is not the key";
    release("E");
    world.input().setKey(engine::Key::E, true);
    world.frames(3);
    EXPECT_TRUE(p2.activeSelf());
    // The key is still down. Hiding the panel by hand and running two more frames shows that
    // holding it doesn't open the note again.
    p2.setActive(false);
    world.frames(2);
    EXPECT_FALSE(p2.activeSelf()) << "a press, not held";
}

}  // namespace
}  // namespace world_test
