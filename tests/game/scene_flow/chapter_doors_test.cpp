// The chapter doors Chapter0..Chapter12, one table row per member: each is a prompt zone whose key E
// press hides the prompt and asks its own fade panel (by tag) for its clip.

#include <string>
#include <vector>

#include "flow_fixture.h"

namespace {

using flow_test::FlowScene;

struct Row {
    const char* type;
    const char* tag;
    const char* clip;
};

const Row kRows[] = {
    {"Chapter0", "panel0", "FadeOut_CM"},   {"Chapter1", "panel1", "FadeOut_01"},
    {"Chapter2", "panel2", "FadeOut_1B"},   {"Chapter3", "panel3", "FadeOut_12"},
    {"Chapter4", "panel4", "FadeOut_23"},   {"Chapter5", "panel5", "FadeOut_34"},
    {"Chapter6", "panel6", "FadeOut_45"},   {"Chapter7", "panel7", "FadeOut_d6real"},
    {"Chapter8", "panel8", "FadeOut_56"},   {"Chapter9", "panel9", "FadeOut_hm"},
    {"Chapter10", "panel10", "FadeOut_mt"}, {"Chapter11", "panel11", "FadeOut_CH"},
    {"Chapter12", "panel12", "FadeOut_67"},
};

using ChapterDoors = FlowScene;

TEST_F(ChapterDoors, EachDoorShowsItsPromptInsideAndFadesItsOwnPanelOnKeyE) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(r.type);
        SetUp();
        // A decoy panel with the same clip under another door's tag: only the member's own tag counts.
        engine::Animation& decoy = panel(std::string(r.tag) == "panel0" ? "panel1" : "panel0", {r.clip});
        engine::Animation& fade = panel(r.tag, {r.clip});
        engine::Component& door = make(r.type);
        engine::GameObject& prompt = obj("Prompt");
        set(door, "Panel", prompt);
        world.frames(1);
        EXPECT_EQ(fieldNames(r.type), (std::vector<std::string>{"Range", "Panel", "panel_Foo", "anim_Foo"}));
        EXPECT_FALSE(prompt.activeSelf()) << "hidden at start";

        enter();
        EXPECT_TRUE(flag(door, "Range"));
        EXPECT_TRUE(prompt.activeSelf());
        world.input().tapButton("E");  // the virtual action button is not what doors read
        world.frames(1);
        EXPECT_FALSE(fade.isPlaying(r.clip));

        world.input().tapKey(engine::Key::E);
        world.frames(1);
        EXPECT_TRUE(fade.isPlaying(r.clip));
        EXPECT_FALSE(decoy.isPlaying());
        EXPECT_FALSE(prompt.activeSelf());

        leave();
        EXPECT_FALSE(flag(door, "Range"));
        fade.stop();
        world.input().tapKey(engine::Key::E);
        world.frames(1);
        EXPECT_FALSE(fade.isPlaying());
    }
}

TEST_F(ChapterDoors, KeyEInTheFrameOfEnteringActsAndLeavingHidesThePrompt) {
    engine::Animation& fade = panel("panel5", {"FadeOut_34"});
    engine::Component& door = make("Chapter5");
    engine::GameObject& prompt = obj("Prompt");
    set(door, "Panel", prompt);
    world.frames(1);
    player->transform().setPosition(flow_test::kInside);
    world.input().tapKey(engine::Key::E);
    world.frames(1);
    EXPECT_TRUE(fade.isPlaying("FadeOut_34"));
    EXPECT_FALSE(prompt.activeSelf());
    prompt.setActive(true);
    leave();
    EXPECT_FALSE(prompt.activeSelf());
}

}  // namespace
