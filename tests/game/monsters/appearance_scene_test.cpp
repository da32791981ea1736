// The appearance triggers placed in a scene file by type name, their fields set by their scene names,
// and walked through by the player: the floor monsters, the monster shot down, the monster with its
// wall, and the empty trigger some scenes carry.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene.h"
#include "engine/render/components.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "support/world.h"

namespace monsters_test {
namespace {

struct AppearanceScene : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{
        testing_support::sourceDir() + "/tests/game/monsters/fixtures", game::registerGameTypes, ""}};
    engine::GameObject* player = nullptr;

    void SetUp() override {
        game::resetSharedStatics();
        ASSERT_TRUE(world.load("appearance"));
        world.frames(1);
        player = world.scene().find("Player");
        ASSERT_NE(player, nullptr);
    }
    void TearDown() override { game::resetSharedStatics(); }
    engine::GameObject* object(const char* name) {
        for (auto& o : world.scene().objects())
            if (o->name() == name) return o.get();
        return nullptr;
    }
    bool shown(const char* name) {
        engine::GameObject* o = object(name);
        EXPECT_NE(o, nullptr) << name;
        return o && o->activeSelf();
    }
    void walkTo(const char* name) {
        player->transform().setPosition(object(name)->transform().position());
        world.frames(1);
    }
};

TEST_F(AppearanceScene, EachTriggerRevealsWhatTheSceneGaveIt) {
    EXPECT_EQ(world.errors(), 0);
    for (const char* hidden :
         {"Nurse", "Doctor", "FloorCaption", "ShotCaption", "FightMusic", "Ghost", "Wall", "Block"})
        EXPECT_FALSE(shown(hidden)) << hidden;

    walkTo("FloorTrigger");
    EXPECT_TRUE(shown("Nurse"));
    EXPECT_TRUE(shown("Doctor"));
    world.seconds(0.2);
    EXPECT_TRUE(shown("FloorCaption"));

    walkTo("ShotTrigger");
    world.seconds(0.2);
    EXPECT_EQ(object("Zombie"), nullptr) << "shot down";
    EXPECT_TRUE(object("Flash")->getComponent<engine::render::ParticleSystem>()->isPlaying());
    EXPECT_TRUE(shown("FightMusic"));
    EXPECT_FALSE(shown("CalmMusic"));
    EXPECT_TRUE(shown("Lit"));
    EXPECT_FALSE(shown("Dark1"));
    EXPECT_FLOAT_EQ(game::SharedRunSpeed::m_RunSpeed, 7.f);

    walkTo("WallTrigger");
    for (const char* o : {"Ghost", "Wall", "Block"}) EXPECT_TRUE(shown(o)) << o;

    walkTo("YingHuaTrigger");
    world.seconds(1);
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
}  // namespace monsters_test
