// The interaction-zone convention driven through the engine: the player's capsule is moved into and out
// of trigger boxes, presses go through the input layer, frames are stepped.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/common/named_input.h"
#include "game/common/zone.h"
#include "support/world.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using game::InputTrigger;
using game::ZoneKind;

// A zone script as the game writes them: a named flag, an input, an action that counts.
class ProbeZone : public game::Zone {
public:
    explicit ProbeZone(ZoneKind k = ZoneKind::Flag, InputTrigger t = game::inputs::E.pressed())
        : Zone(k), input_(t) {}
    // Written by the base class through the pointer from zoneFlag(); the probe itself never sets
    // it.
    bool range = false;
    engine::Ref<GameObject> Panel;
    int acted = 0;
    // The hooks' calls in order, each with the name of the object whose collider came or went.
    std::vector<std::string> extras;
    // Adds at most one per frame, so the count tells a pressed trigger (one per press) from a held
    // one (one per frame).
    void update() override {
        if (acts(input_)) ++acted;
    }

protected:
    // An Immediate zone hands out no flag, so range stays false and nothing can act on it later.
    bool* zoneFlag() override { return zoneKind() == ZoneKind::Immediate ? nullptr : &range; }
    // Returns the address of the reference, so a panel assigned after the component was created is
    // still found by the base class.
    engine::Ref<GameObject>* promptPanel() override { return &Panel; }
    void entered(engine::Collider& c) override { extras.push_back("in:" + c.gameObject().name()); }
    void left(engine::Collider& c) override { extras.push_back("out:" + c.gameObject().name()); }

private:
    InputTrigger input_;
};

// Far outside the boxes, which all stand near the origin and reach 1 unit each way.
const Vec3 kAway{0, 1.1f, -40};

struct Zones : ::testing::Test {
    testing_support::World world;
    engine::Scene* scene = nullptr;
    GameObject* player = nullptr;

    // The player starts at kAway, so no zone is entered until a test moves it. Its tag is what the
    // zones test for.
    void SetUp() override {
        scene = &world.emptyScene();
        player = &scene->createObject("Player");
        player->setTag("Player");
        player->transform().setPosition(kAway);
        auto& cc = player->addComponent<engine::CharacterController>();
        cc.setRadius(0.4f);
        cc.setHeight(1.8f);
    }
    // Builds a 2 x 2 x 2 trigger box centred on pos, so a zone at x = 0 spans -1..1. The object
    // count in the name keeps the names apart. The scene owns the component; the reference is for
    // the test to read.
    ProbeZone& zone(Vec3 pos, ZoneKind k = ZoneKind::Flag, InputTrigger t = game::inputs::E.pressed()) {
        GameObject& o = scene->createObject("Zone" + std::to_string(scene->objects().size()));
        o.transform().setPosition(pos);
        auto& b = o.addComponent<engine::BoxCollider>();
        b.setSize({2, 2, 2});
        b.setTrigger(true);
        return o.addComponent<ProbeZone>(k, t);
    }
    // Places the object directly, without walking it there. The one frame delivers the enter or
    // leave callbacks and then runs the updates.
    void moveTo(GameObject& who, Vec3 p) {
        who.transform().setPosition(p);
        world.frames(1);
    }
    // Taps the virtual button "E", which the default trigger reads, and not the hardware key of
    // the same letter.
    void tapE() {
        world.input().tapButton("E");
        world.frames(1);
    }
};

// Tries both the virtual button and the hardware key, each with a frame of its own to be noticed.
TEST_F(Zones, PressingOutsideEveryZoneDoesNothing) {
    ProbeZone& z = zone({0, 1, 0});
    world.frames(2);
    tapE();
    world.input().tapKey(engine::Key::E);
    world.frames(1);
    EXPECT_FALSE(z.range);
    EXPECT_EQ(z.acted, 0);
    EXPECT_TRUE(z.extras.empty());
}

// Follows one full visit: enter, press, leave, press again. The count stays at 1 after the last
// press because leaving cleared the flag that acting depends on.
TEST_F(Zones, EnterSetsTheFlagAndAPressActsOnceLeaveClearsIt) {
    ProbeZone& z = zone({0, 1, 0});
    moveTo(*player, {0, 1, 0});
    EXPECT_TRUE(z.range);
    EXPECT_EQ(z.extras, (std::vector<std::string>{"in:Player"}));
    tapE();
    EXPECT_EQ(z.acted, 1);
    world.frames(3);  // the press is over
    EXPECT_EQ(z.acted, 1);

    moveTo(*player, kAway);
    EXPECT_FALSE(z.range);
    EXPECT_EQ(z.extras, (std::vector<std::string>{"in:Player", "out:Player"}));
    tapE();  // entered, left, pressed afterwards: nothing
    EXPECT_EQ(z.acted, 1);
}

TEST_F(Zones, APressInTheFrameOfEnteringIsSeen) {
    // Trigger callbacks come in the physics phase, before the updates of the same frame.
    ProbeZone& z = zone({0, 1, 0});
    world.frames(1);
    // Position and press are both set before a single frame. moveTo() and tapE() would put a frame
    // between them and no longer test the shared one.
    player->transform().setPosition({0, 1, 0});
    world.input().tapButton("E");
    world.frames(1);
    EXPECT_EQ(z.acted, 1);
}

// Two zones in the same place see the same ten frames of input. The pressed one counts only the
// first, the held one all 10, and the two frames after the release add nothing to either.
TEST_F(Zones, PressedActsOnceForALongPressHeldActsEveryFrame) {
    ProbeZone& pressed = zone({0, 1, 0}, ZoneKind::Flag, game::inputs::E.pressed());
    ProbeZone& held = zone({0, 1, 0}, ZoneKind::Flag, game::inputs::E.held());
    moveTo(*player, {0, 1, 0});
    world.input().setButton("E", true);
    world.frames(10);
    world.input().setButton("E", false);
    world.frames(2);
    EXPECT_EQ(pressed.acted, 1);
    EXPECT_EQ(held.acted, 10);
}

// The boxes span x -1..1 and 0..2, and the player at 0.5 with radius 0.4 stands in the part they
// share. One zone acting does not use up the press for the other.
TEST_F(Zones, OverlappingZonesBothActInTheSameFrame) {
    ProbeZone& a = zone({0, 1, 0});
    ProbeZone& b = zone({1, 1, 0});
    moveTo(*player, {0.5f, 1, 0});
    ASSERT_TRUE(a.range && b.range);
    tapE();
    EXPECT_EQ(a.acted, 1);
    EXPECT_EQ(b.acted, 1);
}

TEST_F(Zones, TheFlagIsNotACountOneOfTwoCollidersLeavingClearsIt) {
    ProbeZone& z = zone({0, 1, 0});
    // A player object with two colliders 1.5 apart on one kinematic body.
    GameObject& twin = scene->createObject("Twin");
    twin.setTag("Player");
    twin.transform().setPosition({-1.f, 1, 0});  // both inside the box (x -1..1)
    twin.addComponent<engine::SphereCollider>().setRadius(0.2f);
    auto& second = twin.addComponent<engine::SphereCollider>();
    second.setRadius(0.2f);
    second.setCenter({1.5f, 0, 0});
    twin.addComponent<engine::Rigidbody>().setKinematic(true);
    world.frames(2);
    ASSERT_TRUE(z.range);
    // At x = -2 the first sphere is clear of the box, and its leaving clears the flag. The second
    // moved from 0.5 to -0.5 without crossing the edge, so no new enter sets the flag again and
    // the press does nothing. A zone that counted colliders would still be on here.
    moveTo(twin, {-2.f, 1, 0});  // the first leaves, the second (x = -0.5) is still inside
    world.frames(1);
    EXPECT_FALSE(z.range);
    tapE();
    EXPECT_EQ(z.acted, 0);
}

// Leaving still calls left(), but the flag stays set, so a press made 40 units away acts.
TEST_F(Zones, LatchZoneKeepsItsFlagAfterThePlayerLeft) {
    ProbeZone& latch = zone({0, 1, 0}, ZoneKind::Latch);
    moveTo(*player, {0, 1, 0});
    moveTo(*player, kAway);
    EXPECT_TRUE(latch.range);
    EXPECT_EQ(latch.extras, (std::vector<std::string>{"in:Player", "out:Player"}));
    tapE();
    EXPECT_EQ(latch.acted, 1);
}

TEST_F(Zones, PromptZoneShowsItsPanelWhileInside) {
    ProbeZone& z = zone({0, 1, 0}, ZoneKind::Prompt);
    GameObject& panel = scene->createObject("Prompt");
    // Hidden beforehand, so that finding it active after entering is the zone's doing.
    panel.setActive(false);
    z.Panel = &panel;
    moveTo(*player, {0, 1, 0});
    EXPECT_TRUE(z.range);
    EXPECT_TRUE(panel.activeSelf());
    moveTo(*player, kAway);
    EXPECT_FALSE(z.range);
    EXPECT_FALSE(panel.activeSelf());
}

// Shows the order inside the enter handler: the flag is set first, then the panel is reached for,
// then entered() runs. A missing panel logs an error and skips the last step, yet the zone still
// acts on a press and clears its flag on leaving.
TEST_F(Zones, PromptZoneWithoutItsPanelLogsAndKeepsTheFlag) {
    ProbeZone& z = zone({0, 1, 0}, ZoneKind::Prompt);
    moveTo(*player, {0, 1, 0});
    EXPECT_TRUE(z.range);
    EXPECT_GE(world.errors(), 1);
    EXPECT_TRUE(z.extras.empty());  // the handler stopped at the panel
    tapE();
    EXPECT_EQ(z.acted, 1);
    moveTo(*player, kAway);
    EXPECT_FALSE(z.range);
}

// Only the entered() and left() hooks run for this kind. Without a flag inside() is false even
// while the player stands in the box, so the press has no effect.
TEST_F(Zones, ImmediateZoneActsOnEnterAndLeaveWithoutAFlag) {
    ProbeZone& z = zone({0, 1, 0}, ZoneKind::Immediate);
    moveTo(*player, {0, 1, 0});
    EXPECT_EQ(z.extras, (std::vector<std::string>{"in:Player"}));
    EXPECT_FALSE(z.inside());
    tapE();
    EXPECT_EQ(z.acted, 0);
    moveTo(*player, kAway);
    EXPECT_EQ(z.extras, (std::vector<std::string>{"in:Player", "out:Player"}));
}

// All four kinds share one box, and each wrongly tagged object goes in and out in turn. The
// lower-case "player" shows that the tag is compared with its case.
TEST_F(Zones, CollidersOfOtherObjectsLeaveEveryKindUntouched) {
    std::vector<ProbeZone*> zones{&zone({0, 1, 0}, ZoneKind::Flag), &zone({0, 1, 0}, ZoneKind::Prompt),
                                  &zone({0, 1, 0}, ZoneKind::Latch), &zone({0, 1, 0}, ZoneKind::Immediate)};
    for (const char* tag : {"Untagged", "Enemy", "player", "Finish"}) {
        GameObject& thing = scene->createObject(std::string("Thing-") + tag);
        thing.setTag(tag);
        thing.transform().setPosition({0, 1, 0});
        thing.addComponent<engine::SphereCollider>().setRadius(0.3f);
        thing.addComponent<engine::Rigidbody>().setKinematic(true);
        world.frames(2);
        moveTo(thing, kAway);
    }
    for (ProbeZone* z : zones) {
        EXPECT_FALSE(z->range);
        EXPECT_TRUE(z->extras.empty());
    }
    EXPECT_EQ(world.errors(), 0);  // the prompt zone never reached for its (missing) panel
}

// The three spellings of the player-tag test give the same answer for every tag.
class TagTest : public engine::Behaviour {
public:
    // One entry per enter, holding the answers of isPlayer, tagIsPlayer and objectTagIsPlayer in
    // that order.
    std::vector<std::vector<bool>> answers;
    void onTriggerEnter(engine::Collider& c) override {
        answers.push_back({game::isPlayer(c), game::tagIsPlayer(c), game::objectTagIsPlayer(c)});
    }
};

// The match has to be exact: a different case, a trailing space or an empty tag all count as not
// the player.
TEST_F(Zones, TheThreeTagTestsAgree) {
    GameObject& z = scene->createObject("Z");
    z.addComponent<engine::BoxCollider>().setTrigger(true);
    auto& probe = z.addComponent<TagTest>();
    const struct {
        const char* tag;
        bool player;
    } rows[] = {{"Player", true}, {"Untagged", false}, {"player", false}, {"Player ", false}, {"", false}};
    for (auto& row : rows) {
        // Set before moving in, because the probe reads the tag at the moment of entering.
        player->setTag(row.tag);
        moveTo(*player, {0, 0, 0});
        moveTo(*player, kAway);
        // Stops the test if no enter arrived, since back() on an empty vector is undefined.
        ASSERT_FALSE(probe.answers.empty()) << row.tag;
        EXPECT_EQ(probe.answers.back(), (std::vector<bool>{row.player, row.player, row.player})) << row.tag;
        // Emptied so that the next tag cannot pass the check above with an old answer.
        probe.answers.clear();
    }
}

// Asks the triggers directly, with no zone between them and the input layer.
TEST(Triggers, EachInputKindReadsItsOwnState) {
    testing_support::World world;
    world.emptyScene();
    auto& in = world.input();
    using game::inputs::E;
    using game::inputs::escapeByName;
    using game::inputs::KeyEscape;
    using game::inputs::KeyF;
    // Frame 1: E and Escape go down; frame 2: held; frame 3: released.
    in.setButton("E", true);
    // One key feeds two triggers: KeyEscape and escapeByName both fire from this press.
    in.setKey(engine::Key::Escape, true);
    in.setKey(engine::Key::F, true);
    world.frames(1);
    EXPECT_TRUE(E.pressed().fired(in));
    EXPECT_TRUE(E.held().fired(in));
    EXPECT_TRUE(KeyEscape.pressed().fired(in));
    EXPECT_TRUE(escapeByName.pressed().fired(in));
    // EE is a button of its own and stays silent while E is down.
    EXPECT_FALSE(game::inputs::EE.pressed().fired(in));
    // Nothing is set for the second frame: the inputs stay down, so held still fires while
    // pressed, true only in the frame of going down, no longer does.
    world.frames(1);
    EXPECT_FALSE(E.pressed().fired(in));
    EXPECT_TRUE(E.held().fired(in));
    EXPECT_FALSE(escapeByName.pressed().fired(in));
    EXPECT_TRUE(escapeByName.held().fired(in));
    EXPECT_TRUE(KeyF.held().fired(in));
    in.setButton("E", false);
    in.setKey(engine::Key::Escape, false);
    world.frames(1);
    EXPECT_FALSE(E.held().fired(in));
    EXPECT_FALSE(KeyEscape.held().fired(in));
}

}  // namespace
