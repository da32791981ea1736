/*
 * Checks the two halves of scripted input: how Input turns changes into per-frame state, and how
 * InputScript turns text into timed commands. Changes made to an Input show up at the next
 * latch(), which begins a frame, so the tests set, latch and then read. A script is parsed whole
 * first, and a bad line gives no script but an error with its line number. apply() then hands the
 * commands due by a given time to the engine, whose input again needs a latch before it is read.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input_script.h"
#include "support/world.h"

using namespace engine;

TEST(Input, ButtonStatesPerFrame) {
    // What a behaviour reads in frames 1..4 for each way of pressing a button before frame 1.
    struct Row {
        const char* name;
        void (*act)(Input&);
        bool down[3], held[3], up[3];
    };
    // Each array holds one value per latch. A press and release before the same latch still count
    // as one full frame down, with the release in the next, just like a tap; otherwise a quick
    // press would be lost.
    const Row rows[] = {
        {"tap", [](Input& i) { i.tapButton("E"); }, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}},
        {"hold", [](Input& i) { i.setButton("E", true); }, {1, 0, 0}, {1, 1, 1}, {0, 0, 0}},
        {"hold+release",
         [](Input& i) { i.setButton("E", true), i.setButton("E", false); },
         {1, 0, 0},
         {1, 0, 0},
         {0, 1, 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new Input for each row, so no button state carries over.
        Input in;
        r.act(in);
        for (int f = 0; f < 3; ++f) {
            in.latch();
            EXPECT_EQ(in.getButtonDown("E"), r.down[f]) << "frame " << f;
            EXPECT_EQ(in.getButton("E"), r.held[f]) << "frame " << f;
            EXPECT_EQ(in.getButtonUp("E"), r.up[f]) << "frame " << f;
        }
        EXPECT_FALSE(in.getButton("EE")) << "an unknown button is simply up";
    }
}

TEST(Input, ReleaseIsSeenTheFrameAfterAHold) {
    Input in;
    in.setButton("Menu", true);
    in.latch();
    // The second latch takes the button past its first frame, so the release is tested on a button
    // that is simply held.
    in.latch();
    in.setButton("Menu", false);
    in.latch();
    EXPECT_TRUE(in.getButtonUp("Menu"));
    EXPECT_FALSE(in.getButton("Menu"));
}

TEST(Input, KeysByCodeAndNameTouchpadPerFrameAndAxes) {
    Input in;
    in.tapKey(Key::Escape);
    in.addTouchpad("Touchpad", {3, 4});
    // Drags within one frame add up: (3, 4) and (1, 0) give (4, 4).
    in.addTouchpad("Touchpad", {1, 0});
    in.setAxis("Vertical", 1);
    in.latch();
    EXPECT_TRUE(in.getKeyDown(Key::Escape));
    // The name finds the same key state as the code.
    EXPECT_TRUE(in.getKeyDown("escape"));
    EXPECT_EQ(in.getTouchpad("Touchpad"), Vec2(4, 4));
    EXPECT_EQ(in.getAxis("Vertical"), 1);
    in.latch();
    EXPECT_FALSE(in.getKeyDown(Key::Escape));
    EXPECT_EQ(in.getTouchpad("Touchpad"), Vec2(0, 0)) << "a drag lasts one frame";
    EXPECT_EQ(in.getAxis("Vertical"), 1) << "an axis keeps its value";
    EXPECT_EQ(keyFromName("left shift"), Key::LeftShift);
    EXPECT_EQ(keyFromName("space"), Key::Space);
    EXPECT_EQ(keyFromName("nonsense"), Key::Unknown);
    EXPECT_EQ(keyName(Key::E), "e");
}

TEST(InputScript, BadLinesNameTheirLineNumber) {
    struct Row {
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"0 press E\nx press E", "line 2: 'x' is not a time"},
        {"0 jump", "line 1: unknown verb 'jump'"},
        {"0 press", "line 1: 'press' takes 1 argument"},
        {"1 key nosuchkey", "line 1: unknown key"},
        {"1 axis Vertical lots", "line 1: axis value is not a number"},
        {"\n\n1 teleport p 1 2", "line 3: 'teleport' takes 4"},
        {"1 mouse 5", "line 1: mouse button must be 0, 1 or 2"},
        {"-1 quit", "line 1: '-1' is not a time"},
        {"nan press E", "line 1: 'nan' is not a time"},
        {"0 quit\ninf quit", "line 2: 'inf' is not a time"},
        {"-0.5 quit", "line 1: '-0.5' is not a time"},
        {"1 axis Vertical nan", "line 1: axis value is not a number"},
        {"1 axis Vertical -inf", "line 1: axis value is not a number"},
        {"1 touchpad inf 0", "line 1: touchpad drag is not two numbers"},
        {"1 teleport player nan 0 0", "line 1: teleport position is not three numbers"},
        {"1 teleport player 0 0 infinity", "line 1: teleport position is not three numbers"},
        {"1 mouse nan", "line 1: mouse button must be 0, 1 or 2"},
        {"1 stick 0 nan", "line 1: 'stick' takes two numbers"},
        {"1 swipe 4", "line 1: 'swipe' takes 2 argument"},
        {"1 tap", "line 1: 'tap' takes one on-screen control name"},
        {"1 touchhold", "line 1: 'touchhold' takes 1 argument"},
        {"1 touchonly now", "line 1: 'touchonly' takes 0 argument"},
    };
    for (const Row& r : rows) {
        std::string err;
        EXPECT_FALSE(InputScript::parse(r.text, &err)) << r.text;
        // Only part of the message is compared, so its wording may go on after the text in the
        // row.
        EXPECT_NE(err.find(r.error), std::string::npos) << err;
    }
}

TEST(InputScript, CommandsApplyAtTheirTimeInOrder) {
    std::string err;
    auto s = InputScript::parse(
        "# comment\n0.5 hold E\n0 axis Horizontal -1 # inline\n1 click Play Game\n"
        "1 key left shift\n2 quit\n",
        &err);
    ASSERT_TRUE(s) << err;
    // The line holding only a comment is not a command, and the commands are sorted by time: the
    // axis line at 0 s comes first though it is written after the hold at 0.5 s.
    ASSERT_EQ(s->commands().size(), 5u);
    EXPECT_EQ(s->commands()[0].verb, "axis");
    // click takes the rest of its line as one argument, space included.
    EXPECT_EQ(s->commands()[2].args[0], "Play Game");
    testing_support::World w;
    w.emptyScene();
    // At 0.4 s only the axis command is due; the hold waits for 0.5 s.
    s->apply(w.engine(), 0.4);
    w.engine().input().latch();
    EXPECT_EQ(w.engine().input().getAxis("Horizontal"), -1);
    EXPECT_FALSE(w.engine().input().getButton("E"));
    // The bound is inclusive: this plays the hold at 0.5 s and both commands at exactly 1 s.
    s->apply(w.engine(), 1.0);
    w.engine().input().latch();
    EXPECT_TRUE(w.engine().input().getButton("E"));
    EXPECT_TRUE(w.engine().input().getKey(Key::LeftShift));
    EXPECT_EQ(w.engine().input().scriptClicks(), std::vector<std::string>{"Play Game"});
    // The quit at 2 s is still to come.
    EXPECT_FALSE(s->done());
    s->apply(w.engine(), 2.0);
    EXPECT_TRUE(w.engine().quitRequested());
}
