// Her memory at the tree line out of the forest (Past2_After2): E by the shawl on the branch offers it;
// Leave puts the tree line at once into the state the memory ends in, Listen plays it from the porch on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "levels_fixture.h"

namespace {

using HerMemory = levels_fixture::LevelWorld;

const engine::Vec3 kByTheShawl{-7.5f, 1.0f, 21.0f};

std::vector<std::string> blooms() {
    return {"herBloom1", "herBloom2", "herBloom3", "herBloom4", "herBloom5"};
}

// The menu opens only by the shawl, and a second E closes it again.
TEST_F(HerMemory, IsOfferedOnlyByTheShawlAtTheTreeLine) {
    start("Past2_After2");
    engine::GameObject* select = byId("herSelect");
    ASSERT_NE(select, nullptr);
    teleport({0.0f, 1.0f, 18.0f});  // on the track, under her silhouette
    tap("E");
    EXPECT_FALSE(select->activeSelf());
    teleport(kByTheShawl);
    tap("E");
    EXPECT_TRUE(select->activeSelf());
    tap("E");
    EXPECT_FALSE(select->activeSelf());
}

// Leave: the shawl is gone, the ribbon and the blooms are there, the morning song replaces the dawn, the
// controls stay on, nothing has played, and the player walks on along the meadow.
TEST_F(HerMemory, LeavePutsTheTreeLineStraightIntoTheStateTheMemoryEndsIn) {
    start("Past2_After2");
    ASSERT_NE(byId("herShawl"), nullptr);
    for (const auto& id : blooms()) EXPECT_FALSE(byId(id)->activeSelf()) << id;
    EXPECT_TRUE(byId("herBirds")->activeSelf());
    EXPECT_FALSE(byId("herMorningSong")->activeSelf());
    teleport(kByTheShawl);
    tap("E");
    ASSERT_TRUE(byId("herSelect")->activeSelf());
    tap("exit");
    EXPECT_FALSE(byId("herSelect")->activeSelf());
    EXPECT_EQ(byId("herShawl"), nullptr);
    for (const auto& id : blooms()) EXPECT_TRUE(byId(id)->activeSelf()) << id;
    EXPECT_TRUE(byId("herRibbonAfter")->activeSelf());
    EXPECT_TRUE(byId("herMorning")->activeSelf());
    EXPECT_FALSE(byId("herGlow")->activeSelf());
    EXPECT_FALSE(byId("herStone")->activeSelf());
    EXPECT_FALSE(byId("herBlock")->activeSelf());
    EXPECT_TRUE(byId("herFlowers")->activeSelf());
    EXPECT_FALSE(byId("herBirds")->activeSelf());
    EXPECT_FALSE(byId("herBrook")->activeSelf());
    EXPECT_TRUE(byId("herMorningSong")->activeSelf());
    EXPECT_FALSE(byId("herDawnWind")->activeSelf());
    EXPECT_TRUE(byId("herCalm")->activeSelf());
    EXPECT_FALSE(byId("herLetterbox")->activeSelf());
    EXPECT_TRUE(byId("mobile1")->activeSelf());
    EXPECT_TRUE(byId("mobile2")->activeSelf());
    EXPECT_FALSE(traced(R"("ev":"story.start","object":"HerTreeLine")"));
    world.seconds(3.0);
    EXPECT_FALSE(byId("her_c1")->activeSelf());
    EXPECT_FALSE(byId("herLetterbox")->activeSelf());
    const float z = walkFor({0.0f, 1.0f, 20.0f}, 1.0);
    EXPECT_GT(z, 21.0f) << "play goes on after Leave";
    EXPECT_EQ(world.scene().name(), "Past2_After2");
    EXPECT_TRUE(levels_fixture::errorLines(world.trace()).empty());
}

// Listen: her blink at 0.1 s, the porch and the first line at 2.1 s, "..." from 8 to 12 s, then the garden
// and the lines in turn; at the end the shawl is gone and play resumes.
TEST_F(HerMemory, ListenPlaysTheMorningFromThePorchOnAndHandsPlayBack) {
    start("Past2_After2");
    teleport(kByTheShawl);
    tap("E");
    const std::size_t from = world.trace().size();
    tap("watch");
    EXPECT_FALSE(byId("herSelect")->activeSelf());
    EXPECT_TRUE(traced(R"("ev":"story.start","object":"HerTreeLine")", from));
    world.seconds(0.3);
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"HerBlink","clip":"wbw")", from));
    EXPECT_FALSE(byId("her_c1")->activeSelf());
    world.seconds(2.0);  // 2.3 s
    EXPECT_TRUE(byId("her_c1")->activeSelf());
    EXPECT_TRUE(byId("herLetterbox")->activeSelf());
    EXPECT_TRUE(byId("herMemoryCam")->activeSelf());
    EXPECT_TRUE(byId("herPorch")->activeSelf());
    EXPECT_FALSE(byId("mobile1")->activeSelf());
    EXPECT_FALSE(byId("herStoneLight")->activeSelf());
    EXPECT_TRUE(byId("herMusic")->activeSelf());
    EXPECT_FALSE(byId("herDawnWind")->activeSelf());
    world.seconds(6.0);  // 8.3 s
    EXPECT_FALSE(byId("her_c1")->activeSelf());
    EXPECT_TRUE(byId("her_wait")->activeSelf());
    world.seconds(4.0);  // 12.3 s
    EXPECT_FALSE(byId("her_wait")->activeSelf());
    EXPECT_FALSE(byId("herMemoryCam")->activeSelf());
    EXPECT_TRUE(byId("herGardenCam")->activeSelf());
    EXPECT_TRUE(byId("herGarden")->activeSelf());
    EXPECT_FALSE(byId("her_c2")->activeSelf());
    world.seconds(1.0);  // 13.3 s
    EXPECT_TRUE(byId("her_c2")->activeSelf());
    world.seconds(6.0);  // 19.3 s
    EXPECT_FALSE(byId("her_c2")->activeSelf());
    EXPECT_TRUE(byId("her_c3")->activeSelf());
    EXPECT_NE(byId("herShawl"), nullptr);
    world.seconds(279.6);  // 298.9 s: past the last step
    EXPECT_FALSE(byId("her_c37")->activeSelf());
    EXPECT_FALSE(byId("her_c46")->activeSelf());
    EXPECT_EQ(byId("herShawl"), nullptr);
    for (const auto& id : blooms()) EXPECT_TRUE(byId(id)->activeSelf()) << id;
    EXPECT_TRUE(traced(R"("ev":"clip.play","object":"HerFade","clip":"wbw2")", from));
    EXPECT_FALSE(byId("herLetterbox")->activeSelf());
    EXPECT_FALSE(byId("herGardenCam")->activeSelf());
    EXPECT_TRUE(byId("herMorningSong")->activeSelf());
    EXPECT_TRUE(byId("mobile1")->activeSelf());
    EXPECT_EQ(world.scene().name(), "Past2_After2");
    EXPECT_TRUE(levels_fixture::errorLines(world.trace()).empty());
}

}  // namespace
