#include <string>

#include "engine/core/engine.h"
#include "game/world/doors.h"
#include "game/world/key.h"
#include "world_fixture.h"

namespace world_test {
namespace {

using Keys = WorldScene;
using Doors = WorldScene;

TEST_F(Keys, HoldingEInTheZoneTakesTheKeyAndHidesTheHint) {
    GameObject& key = obj("key1");
    GameObject& hint = obj("keyHint");
    auto& pickup = zone<game::KEY>("pickup", {0, 1, 0});
    pickup.Key = &key;
    pickup.Text = &hint;

    hold("E");  // outside: nothing
    world.frames(2);
    EXPECT_TRUE(key.activeSelf());
    EXPECT_FALSE(game::keyTaken(&key));

    enter(pickup);
    EXPECT_TRUE(pickup.TheKey);
    EXPECT_FALSE(key.activeSelf());
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_TRUE(game::keyTaken(&key));
}

TEST_F(Keys, LeavingBeforeThePressLeavesTheKey) {
    GameObject& key = obj("key1");
    GameObject& hint = obj("keyHint");
    auto& pickup = zone<game::KEY>("pickup");
    pickup.Key = &key;
    pickup.Text = &hint;
    enter(pickup);
    leave();
    EXPECT_FALSE(pickup.TheKey);
    hold("E");
    world.frames(2);
    EXPECT_TRUE(key.activeSelf());
}

TEST_F(Keys, AnUnsetKeyIsAMissingReferenceNotACrash) {
    auto& pickup = zone<game::KEY>("pickup");
    GameObject& hint = obj("keyHint");
    pickup.Text = &hint;
    enter(pickup);
    hold("E");
    world.frames(2);
    EXPECT_FALSE(hint.activeSelf());  // the step up to the missing key ran
    EXPECT_GT(world.errors(), 0);
}

TEST_F(Doors, OpenerSetsTheOpenBoolAndRingsOnEveryHeldFrame) {
    GameObject& doorObj = obj("door");
    auto& an = doorAnimator(doorObj);
    auto& op = zone<game::Opener>("opener");
    dingSource(op.gameObject());
    op._animator = &an;

    hold("E");
    world.frames(2);  // outside the zone
    EXPECT_FALSE(an.getBool("open"));
    enter(op);
    EXPECT_TRUE(an.getBool("open"));
    world.frames(2);
    EXPECT_EQ(soundPlays("opener"), 3);  // the sound restarts in every held frame
    release("E");
    world.frames(2);
    EXPECT_EQ(soundPlays("opener"), 3);
}

}  // namespace
}  // namespace world_test
