// A fight from a scene file: the gun after the fall and the enemy whose death counts, set up by their
// scene names; six shots, a click, a reload, the kill, the kill counter rising and the ending it starts.
// Once played step by step in process, once by the headless runner from an input script.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/runtime/runtime.h"
#include "engine/ui/components.h"
#include "game/combat/enemy_health.h"
#include "game/combat/weapons.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "game/world/score_past2after.h"
#include "support/world.h"

namespace {

std::string fixtures() {
    return testing_support::sourceDir() + "/tests/game/combat/fixtures";
}

struct FightScene : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{fixtures(), game::registerGameTypes, ""}};

    void SetUp() override { game::resetSharedStatics(); }
    void TearDown() override { game::resetSharedStatics(); }
    void fire() {
        world.input().tapButton("E");
        world.frames(1);
        world.seconds(0.3);  // the file's rate of fire is 0.25 s
    }
    std::string text(const char* object) {
        return world.scene().find(object)->getComponent<engine::ui::Text>()->text;
    }
    int logCount(const std::string& line) const {
        int n = 0;
        for (const auto& [level, l] : world.logs()) n += l == line;
        return n;
    }
};

TEST_F(FightScene, SixShotsAReloadAndFourMoreKillTheEnemy) {
    ASSERT_TRUE(world.load("fight"));
    world.frames(1);
    auto* gun = world.scene().find("Pistol")->getComponent<game::GunAfter>();
    auto* enemy = world.scene().find("Ghoul")->getComponent<game::EnemyHealth_After>();
    auto* ending = world.scene().find("Ending")->getComponent<game::score_Past2After>();
    ASSERT_NE(gun, nullptr);
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(ending, nullptr);
    EXPECT_EQ(text("AmmoText"), "6");
    EXPECT_EQ(text("SpareText"), "120");
    EXPECT_EQ(text("KillText"), "0");
    for (int i = 0; i < 6; ++i) fire();
    EXPECT_EQ(enemy->enemyHealth, 40.f);
    EXPECT_EQ(logCount("Hit Enemy"), 6);
    EXPECT_EQ(text("AmmoText"), "0");
    fire();
    EXPECT_EQ(world.events("sound.play").size(), 7u) << "six shots and a click";
    world.input().tapButton("R");
    world.frames(1);
    world.seconds(2.6);
    EXPECT_EQ(text("AmmoText"), "6");
    EXPECT_EQ(text("SpareText"), "114");
    EXPECT_EQ(game::KillCounter::theScore, 0) << "wounds do not count";
    EXPECT_FALSE(ending->g);

    for (int i = 0; i < 3; ++i) fire();
    EXPECT_EQ(enemy->enemyHealth, 10.f);
    world.input().tapButton("E");
    world.frames(1);
    EXPECT_LE(enemy->enemyHealth, 0.f);
    EXPECT_TRUE(enemy->x);
    world.frames(1);
    EXPECT_TRUE(ending->g) << "the ending starts on the frame after the kill at the latest";
    EXPECT_FALSE(world.scene().findByFileId("bgm")->activeSelf()) << "the scene music goes with it";
    EXPECT_EQ(game::KillCounter::theScore, 1);

    world.seconds(1.0);
    EXPECT_EQ(world.scene().find("Ghoul"), nullptr);
    world.seconds(0.5);
    EXPECT_EQ(game::KillCounter::theScore, 1) << "one kill counts once";
    EXPECT_EQ(text("KillText"), "1");
    EXPECT_EQ(world.errors(), 0);
}

// The same fight as a player would type it: the runner plays an input script and the trace tells
// the story.
TEST_F(FightScene, TheHeadlessRunnerPlaysTheFightFromAnInputScript) {
    testing_support::TempDir tmp;
    const std::string script = tmp.path() + "/fight.input";
    {
        std::ofstream in(script);
        in << "# six shots, a click, a reload, four shots\n";
        for (int i = 0; i < 7; ++i) in << 0.1 + 0.3 * i << " press E\n";
        in << "2.3 press R\n";
        for (int i = 0; i < 4; ++i) in << 5.0 + 0.3 * i << " press E\n";
    }
    engine::HeadlessOptions o;
    o.scene = "fight";
    o.inputPath = script;
    o.seconds = 8;
    ASSERT_EQ(engine::runHeadless(world.runtime(), o), 0);

    int hits = 0, clicks = 0, kills = 0, endings = 0, errors = 0;
    for (const std::string& l : world.trace()) {
        hits += l.find("\"msg\":\"Hit Enemy\"") != std::string::npos;
        clicks += l.find("\"clip\":\"click\"") != std::string::npos;
        kills += l.find("\"ev\":\"object.destroyed\",\"name\":\"Ghoul\"") != std::string::npos;
        endings += l.find("\"ev\":\"story.start\"") != std::string::npos;
        errors += l.find("\"ev\":\"error\"") != std::string::npos;
    }
    EXPECT_EQ(hits, 10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(endings, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(game::KillCounter::theScore, 1) << "one kill counts once";
}

}  // namespace
