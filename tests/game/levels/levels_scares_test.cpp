// The jump scares of the second floor after the fire, the third floor after its ending and the meadow at
// dawn: the blur they set is switched off a second after the monster has gone (its trigger outlives it),
// and walking through the spent scare again reveals nothing and logs nothing.

#include <fstream>
#include <string>

#include "engine/render/components.h"
#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

const char* const kScares[] = {"Floor2_After", "Floor3_After2", "Past2_After2"};

/// The seconds a level's script asks for in its header ("--seconds S").
double scriptSeconds(const std::string& input) {
    std::ifstream in(levels_fixture::scenesDir() + "/" + input);
    for (std::string l; std::getline(in, l);)
        if (const auto at = l.find("--seconds "); at != std::string::npos)
            return std::stod(l.substr(at + 10));
    return 30;
}

TEST(JumpScares, ClearTheBlurTheySetOnceTheMonsterHasGone) {
    for (const std::string scene : kScares) {
        SCOPED_TRACE(scene);
        const std::string input = scene + ".input";
        const Lines trace = levels_fixture::playScript(scene, input, scriptSeconds(input));
        levels_fixture::expectInOrder(
            trace, {
                       R"("msg":"timer = 0")",
                       R"("ev":"camera.effects","camera":"FirstPersonCharacter","blur":0.4)",
                       R"("ev":"camera.effects","camera":"FirstPersonCharacter","blur":0,)",
                       R"("ev":"scene.loaded")",
                   });
        EXPECT_TRUE(levels_fixture::errorLines(trace).empty());
    }
}

struct SpentScare : levels_fixture::LevelWorld {};

TEST_F(SpentScare, WalkingThroughItAgainRevealsNothingAndLogsNothing) {
    start("Floor2_After");
    teleport({0, 1, 21});
    world.input().setAxis("Vertical", 1);
    world.seconds(0.6);
    world.input().setAxis("Vertical", 0);
    for (int i = 0; i < 900 && !world.logged("timer = 0"); ++i) world.frames(1);
    ASSERT_TRUE(world.logged("timer = 0"));
    world.seconds(1.2);
    EXPECT_EQ(byId("cam")->getComponent<engine::render::MotionBlur>()->blurAmount, 0.f) << "the blur is off";
    EXPECT_EQ(byId("runner"), nullptr) << "the monster is gone";
    teleport({0, 1, 19});
    world.input().setAxis("Vertical", 1);
    world.seconds(1.5);
    world.input().setAxis("Vertical", 0);
    world.frames(2);
    EXPECT_GT(byId("player")->transform().position().z, 23.f) << "walked through the spent scare";
    EXPECT_EQ(world.errors(), 0);
}

}  // namespace
