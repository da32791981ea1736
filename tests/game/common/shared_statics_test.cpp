// The statics that outlive scenes: their start values, one variable behind every name, survival across
// scene switches, and the reset tests use.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/scene.h"
#include "game/common/shared_statics.h"
#include "support/world.h"

namespace {

// The reset comes first because statics live as long as the process, and a test run earlier may
// have changed them.
TEST(SharedStatics, StartValuesAndReset) {
    game::resetSharedStatics();
    EXPECT_EQ(game::SharedRunSpeed::m_RunSpeed, 8.f);
    EXPECT_EQ(game::ScoreCounter::theScore, 0);
    EXPECT_EQ(game::KillCounter::theScore, 0);
    EXPECT_FALSE(game::HidingFlag::hiding);
    EXPECT_FALSE(game::PauseFlag::GameIsPaused);

    // Every value is moved off its start value, otherwise the second reset could skip one
    // unnoticed.
    game::SharedRunSpeed::m_RunSpeed = 15.f;
    game::ScoreCounter::theScore = 3;
    // Written after theScore of the other counter: were they one variable, the 3 would now read
    // -2.
    game::KillCounter::theScore = -2;
    game::HidingFlag::hiding = true;
    game::PauseFlag::GameIsPaused = true;
    // The two counters are separate variables.
    EXPECT_EQ(game::ScoreCounter::theScore, 3);
    game::resetSharedStatics();
    EXPECT_EQ(game::SharedRunSpeed::m_RunSpeed, 8.f);
    EXPECT_EQ(game::ScoreCounter::theScore, 0);
    EXPECT_EQ(game::KillCounter::theScore, 0);
    EXPECT_FALSE(game::HidingFlag::hiding);
    EXPECT_FALSE(game::PauseFlag::GameIsPaused);
}

// Goes from A to B and back with changed statics, reading them only after the second switch.
TEST(SharedStatics, SurviveSceneSwitchesAndTheTimeScaleToo) {
    game::resetSharedStatics();
    // Declared before the world and so destroyed after it: the scene files outlast the world that
    // loads them.
    testing_support::TempDir dir;
    for (const char* name : {"A", "B"})
        std::ofstream(std::filesystem::path(dir.path()) / (std::string(name) + ".json"))
            << "{\"scene\": \"" << name << "\", \"objects\": []}";
    std::ofstream(std::filesystem::path(dir.path()) / "build.json") << "{\"scenes\": [\"A\", \"B\"]}";
    testing_support::World world({dir.path(), {}, ""});
    ASSERT_TRUE(world.load("A"));
    game::SharedRunSpeed::m_RunSpeed = 15.f;
    game::ScoreCounter::theScore = 4;
    // A scale of 0 does not hold up the switches; one frame still completes each of them.
    world.engine().setTimeScale(0.f);
    world.engine().scenes().loadScene("B");
    world.frames(1);
    ASSERT_EQ(world.scene().name(), "B");
    world.engine().scenes().loadScene("A");  // back again: the scene starts over, the statics do not
    world.frames(1);
    EXPECT_EQ(world.scene().name(), "A");
    EXPECT_EQ(game::SharedRunSpeed::m_RunSpeed, 15.f);
    EXPECT_EQ(game::ScoreCounter::theScore, 4);
    EXPECT_EQ(world.engine().time().timeScale(), 0.f);
    // Puts the start values back for the tests that follow in this process.
    game::resetSharedStatics();
}

}  // namespace
