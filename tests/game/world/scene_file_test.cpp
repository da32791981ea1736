// The world objects placed in a scene file by type name, their fields set by their scene names, and
// played through: the key and the key-locked exit, the keypad, a story sphere and a collectible.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/ui/components.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "support/world.h"

namespace world_test {
namespace {

struct SceneFile : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{
        testing_support::sourceDir() + "/tests/game/world/fixtures", game::registerGameTypes, ""}};
    engine::GameObject* player = nullptr;

    void SetUp() override {
        // Static counters and flags outlive a World, so they are reset before the scene loads and
        // again in TearDown. Otherwise the item count below could start above zero.
        game::resetSharedStatics();
        ASSERT_TRUE(world.load("world_objects"));
        world.frames(1);
        player = world.scene().find("Player");
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override { game::resetSharedStatics(); }
    // A missing name is recorded as a failure, but a reference must still be returned, so the test
    // goes on with the scene's first object.
    engine::GameObject& object(const char* name) {
        for (auto& o : world.scene().objects())
            if (o->name() == name) return *o;
        ADD_FAILURE() << "no object " << name;
        return *world.scene().objects().front();
    }
    // Jumps straight to the object's position without crossing what lies between. The one frame
    // lets the zones notice the move.
    void walkTo(const char* name) {
        player->transform().setPosition(object(name).transform().position());
        world.frames(1);
    }
    void tap(const char* button) {
        world.input().tapButton(button);
        world.frames(1);
    }
};

TEST_F(SceneFile, TheExitOpensOnlyOnceTheKeyIsTaken) {
    auto* door = object("ExitDoor").getComponent<engine::Animator>();
    walkTo("ExitZone");
    EXPECT_TRUE(object("needKeyHint").activeSelf());
    tap("E");
    // The same two frames are enough for the door to open further down, so "closed" here means
    // refused and not merely late.
    world.frames(2);
    EXPECT_EQ(door->currentStateName(), "closed");

    walkTo("KeyPickup");
    world.input().setButton("E", true);
    world.frames(1);
    // The release comes after the frame, so the next walkTo() runs the first frame with E up.
    world.input().setButton("E", false);
    EXPECT_FALSE(object("key1").activeSelf());
    EXPECT_FALSE(object("keyHint").activeSelf());

    walkTo("ExitZone");
    world.frames(1);
    EXPECT_FALSE(object("needKeyHint").activeSelf());
    tap("E");
    world.frames(2);
    EXPECT_EQ(door->currentStateName(), "opened");
    // Ten units back along z takes the player out of the exit zone, which is what closes the door.
    player->transform().setPosition({0, 1.1f, -10});
    world.frames(3);
    EXPECT_EQ(door->currentStateName(), "closed") << "leaving closes it";
}

TEST_F(SceneFile, TheKeypadCodeFromTheSceneOpensTheGate) {
    EXPECT_TRUE(object("Blocker").activeSelf()) << "shown when the lock starts";
    walkTo("Keypad");
    tap("E");
    for (const char* k : {"9", "0", "5"}) {
        world.input().click(k);
        world.frames(1);
    }
    // The last digit lands during its own frame, and the lock acts on the full code one frame
    // later.
    world.frames(1);
    EXPECT_FALSE(object("Blocker").activeSelf());
    EXPECT_EQ(world.events("clip.play").size(), 1u);
    EXPECT_NE(world.events("clip.play").front().find("passwordGate"), std::string::npos);
}

TEST_F(SceneFile, TheSphereShowsItsLetterAndTheItemCounts) {
    walkTo("LetterSphere");
    EXPECT_TRUE(object("Letter").activeSelf());
    walkTo("Item");
    // Jumping to the item also leaves the sphere, which hides the letter.
    EXPECT_FALSE(object("Letter").activeSelf());
    // "EE" is the name of one button, not two taps of "E".
    tap("EE");
    world.frames(1);
    EXPECT_EQ(game::ScoreCounter::theScore, 1);
    EXPECT_EQ(object("Count").getComponent<engine::ui::Text>()->text, "1");
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
}  // namespace world_test
