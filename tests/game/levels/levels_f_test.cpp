// The ways between levels that the story had left unused, each played by its own input script: the
// first floor's staff stairs back up to the second floor after the fire (Floor1_After to Floor2_After),
// and the fifth floor's service lift whose floor menu reaches the first floor's own scene (Main to Floor1);
// and the story sequences that start levels: the waking on the fifth floor (Main).

#include "levels_fixture.h"

namespace {

using levels_fixture::Lines;

struct LevelFRun {
    const char* scene;
    const char* input;
    double seconds;
    Lines loaded;
    /// Trace fragments that must appear in this order.
    Lines events;
};

const LevelFRun kRuns[] = {
    {"Floor1_After",
     "Floor1_After_ToFloor2.input",
     4,
     {"Floor1_After", "Floor2_After"},
     {
         R"("ev":"object.active","name":"UpHint","active":true)",
         R"("ev":"object.active","name":"UpHint","active":false)",
         R"("ev":"object.active","name":"Loading","active":true)",
         R"("ev":"scene.request","name":"Floor2_After")",
         R"("ev":"object.active","name":"ChapterCaption","active":true)",
     }},
    {"Main",
     "Main_ToFloor1.input",
     4,
     {"Main", "Floor1"},
     {
         R"("ev":"object.active","name":"FloorPanel","active":true)",
         R"("ev":"ui.click","id":"floor1")",
         R"("ev":"scene.request","name":"Floor1")",
         R"("ev":"object.active","name":"BackHint","active":true)",
     }},
    {"Main",
     "Main.input",
     52,
     {"Main", "Floor4_New"},
     {
         R"("ev":"object.active","name":"FirstPersonCharacter","active":false)",
         R"("ev":"object.active","name":"MoveControls","active":false)",
         R"("ev":"story.start","object":"WakeStarter")",
         R"("ev":"camera.view","camera":"WakeCamera")",
         R"("t":1.03)",
         R"("ev":"clip.play","object":"Eyelids","clip":"eyes")",
         R"("ev":"object.active","name":"WakeCaption1","active":true)",
         R"("ev":"object.active","name":"WakeCaption2","active":true)",
         R"("ev":"clip.play","object":"WakeCamera","clip":"eye2")",
         R"("ev":"object.active","name":"WakeCaption3","active":true)",
         R"("ev":"clip.play","object":"StandWhite","clip":"change")",
         R"("t":41.5)",
         R"("ev":"object.active","name":"WakeCaption4","active":true)",
         R"("ev":"object.active","name":"FirstPersonCharacter","active":true)",
         R"("ev":"object.active","name":"MoveControls","active":true)",
         R"("ev":"object.active","name":"DeskLamp","active":true)",
         R"("ev":"camera.view","camera":"FirstPersonCharacter")",
         R"("t":47.5)",
         R"("ev":"object.active","name":"WakeCaption4","active":false)",
         R"("ev":"story.end","object":"WakeStarter")",
         R"("ev":"object.active","name":"Key","active":false)",
         R"("ev":"clip.play","object":"FadePanel","clip":"FadeOut_34")",
         R"("ev":"scene.request","name":"Floor4_New")",
     }},
};

class LevelFScripts : public ::testing::TestWithParam<LevelFRun> {};

TEST_P(LevelFScripts, PlaysItsRouteFromItsStartToTheNextLevel) {
    const LevelFRun& run = GetParam();
    const Lines trace = levels_fixture::playScript(run.scene, run.input, run.seconds);
    EXPECT_EQ(levels_fixture::loadedScenes(trace), run.loaded);
    levels_fixture::expectInOrder(trace, run.events);
    EXPECT_EQ(levels_fixture::errorLines(trace), Lines{});
}

INSTANTIATE_TEST_SUITE_P(Routes, LevelFScripts, ::testing::ValuesIn(kRuns), [](const auto& info) {
    std::string name = info.param.input;
    name = name.substr(0, name.find('.'));
    return name;
});

}  // namespace
