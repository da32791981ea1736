/*
 * Checks that the pose of an object survives scene changes and a restart by way of Prefs. Each
 * test builds a World on the fixture scenes, loads one and runs a frame before it looks the object
 * up by file id. The second test then follows one pose through three places: six floats in Prefs,
 * an object in another scene, and the prefs directory after shutdown.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/register.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {
std::string fixtures() {
    return testing_support::sourceDir() + "/tests/game/shell/fixtures";
}
World world() {
    return World({.scenesDir = fixtures(), .registerTypes = game::registerGameTypes});
}
}  // namespace

TEST(saveload, AFirstRunRestoresToTheOriginWithNoRotation) {
    World w = world();
    ASSERT_TRUE(w.load("pose_a"));
    w.frames(1);
    GameObject* t = w.scene().findByFileId("thing");
    EXPECT_EQ(t->transform().position(), Vec3(0));
    EXPECT_NEAR(t->transform().eulerAngles().y, 0, 1e-4);
}

TEST(saveload, ThePoseCarriesOverToTheNextSceneAndRun) {
    World w = world();
    ASSERT_TRUE(w.load("pose_a"));
    w.frames(1);
    GameObject* t = w.scene().findByFileId("thing");
    t->transform().setPosition({3, 1, -2});
    t->transform().setEulerAngles({0, 90, 0});
    // One frame runs with the new pose before Prefs is read.
    w.frames(1);
    Prefs& p = w.runtime().prefs();
    const float want[] = {3, 1, -2, 0, 90, 0};
    const char* keys[] = {"MyPositionX", "MyPositionY", "MyPositionZ",
                          "MyRotationX", "MyRotationY", "MyRotationZ"};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(p.getFloat(keys[i]), want[i], 1e-3) << keys[i];

    // Another scene with its own saveload object starts it at the last pose of the first one.
    ASSERT_TRUE(w.load("pose_b"));
    w.frames(1);
    GameObject* o = w.scene().findByFileId("other");
    EXPECT_NEAR(o->transform().position().x, 3, 1e-4);
    EXPECT_NEAR(o->transform().position().z, -2, 1e-4);
    EXPECT_NEAR(o->transform().eulerAngles().y, 90, 1e-3);

    // And the next run of the game, through the file.
    w.runtime().shutdown();
    // A second Prefs on the same directory stands for the next run; this instance never saw the
    // move, so Y = 1 has to come from storage.
    Prefs again(w.prefsDir());
    EXPECT_NEAR(again.getFloat("MyPositionY"), 1, 1e-4);
}
