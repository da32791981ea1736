// The immediate-mode GUI through the engine's two passes a frame: clicks reported once, the matrix and
// colour, windows and their dragging, horizontal layout with flexible space, script clicks by label.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

#include "engine/core/scene.h"
#include "engine/prefs/settings.h"
#include "engine/ui/gui.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"
#include "support/world.h"

using namespace engine;
using namespace engine::ui;
using testing_support::World;

namespace {

// Runs a test's GUI code from onGUI.
class GuiProbe : public Behaviour {
public:
    std::function<void(Gui&)> fn;
    void onGUI() override {
        if (fn) fn(*engine().service<Gui>());
    }
};

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        w.emptyScene();
        gui = w.engine().service<Gui>();
        ASSERT_NE(gui, nullptr);
    }
    GuiProbe& add(std::function<void(Gui&)> fn) {
        auto& p = w.scene().createObject("gui").addComponent<GuiProbe>();
        p.fn = std::move(fn);
        return p;
    }
    void press(Vec2 p) {
        w.input().setMousePosition(p);
        w.input().setMouseButton(0, true);
        w.frames(1);
    }
    void move(Vec2 p) {
        w.input().setMousePosition(p);
        w.frames(1);
    }
    void release() {
        w.input().setMouseButton(0, false);
        w.frames(1);
    }
    std::vector<DrawCommand> texts() const {
        std::vector<DrawCommand> out;
        for (auto& c : gui->drawList())
            if (c.kind == DrawCommand::Kind::Text) out.push_back(c);
        return out;
    }

    World w;
    Gui* gui = nullptr;
};

void expectRect(const Rect& got, Rect want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.w, want.w, 1e-3);
    EXPECT_NEAR(got.h, want.h, 1e-3);
}

TEST_F(GuiTest, ButtonReportsAPressInOnePassOnly) {
    int clicks = 0, passes = 0, second = 0;
    add([&](Gui& g) {
        ++passes;
        if (g.button({100, 100, 200, 50}, "Go")) ++clicks;
        if (g.button({100, 100, 200, 50}, "Under")) ++second;  // the first button called takes the press
    });
    w.frames(1);
    EXPECT_EQ(passes, 2);
    press({150, 120});
    EXPECT_EQ(clicks, 1);
    w.frames(3);  // held: no more clicks
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 0);
    press({99, 120});  // just outside
    release();
    EXPECT_EQ(clicks, 1);
    w.input().setTouches({Touch{7, {299, 149}, {0, 0}, Touch::Phase::Began}});
    w.frames(1);
    EXPECT_EQ(clicks, 2);
    w.input().setTouches({});
    w.frames(1);
    ASSERT_EQ(w.events("gui.button").size(), 2u);
    EXPECT_NE(w.events("gui.button")[0].find("\"label\":\"Go\""), std::string::npos);
}

// The keypad's virtual 1960 × 1080 canvas on a 1920 × 1080 screen.
TEST_F(GuiTest, MatrixMapsRectanglesPointersAndTextSizes) {
    w.engine().setScreenSize(1920, 1080);
    std::string typed;
    add([&](Gui& g) {
        g.setMatrix(glm::scale(Mat4(1.f), Vec3(g.screenWidth() / 1960.f, g.screenHeight() / 1080.f, 1.f)));
        if (g.button({700, 140, 200, 200}, "<size=100>1</size>")) typed += "1";
        if (g.button({900, 140, 200, 200}, "<size=100>2</size>")) typed += "2";
        if (g.button({700, 740, 200, 200}, "<size=50>0</size>")) typed += "0";
        if (g.button({900, 740, 400, 200}, "<size=50>clear</size>")) typed.clear();
    });
    w.frames(1);
    const float sx = 1920.f / 1960.f;
    expectRect(gui->drawList().at(0).rect, {700 * sx, 140, 200 * sx, 200});
    // The touch layer asks whether a point is the GUI's: keys yes, the gap beside them no.
    EXPECT_TRUE(gui->covers({690, 150}));
    EXPECT_FALSE(gui->covers({680, 150}));
    const auto t = texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[0].runs, (std::vector<TextRun>{{"1", 100}}));
    EXPECT_EQ(t[2].runs, (std::vector<TextRun>{{"0", 50}}));
    EXPECT_EQ(t[0].align, TextAlign::MiddleCenter);

    struct Case {
        Vec2 screen;
        const char* typed;  // after starting from "x"
    };
    // GUI x = screen x × 1960 / 1920: 700 GUI pixels are 685.7 screen pixels, 900 are 881.6, 1300 are 1273.5.
    const std::vector<Case> cases = {
        {{686, 150}, "x1"}, {{684, 150}, "x"}, {{880, 150}, "x1"}, {{883, 150}, "x2"},
        {{700, 900}, "x0"}, {{1260, 900}, ""}, {{1280, 900}, "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.x);
        typed = "x";
        press(c.screen);
        release();
        EXPECT_EQ(typed, c.typed);
    }
}

TEST_F(GuiTest, ScriptClicksNameButtonsByLabel) {
    std::string typed;
    add([&](Gui& g) {
        if (g.button({700, 140, 200, 200}, "<size=100>1</size>")) typed += "1";
        if (g.button({900, 740, 400, 200}, "<size=50>clear</size>")) typed = "cleared";
        if (g.button({0, 0, 10, 10}, "Quit Game")) typed += "Q";
    });
    w.frames(1);
    for (const char* id : {"1", "1", "<size=100>1</size>", "Quit Game"}) {
        w.input().click(id);
        w.frames(1);
    }
    EXPECT_EQ(typed, "111Q");
    w.input().click("clear");
    w.frames(1);
    EXPECT_EQ(typed, "cleared");
    EXPECT_FALSE(w.logged("click '"));
    w.input().click("7");
    w.frames(1);
    EXPECT_TRUE(w.logged("click '7'"));
    EXPECT_EQ(typed, "cleared");
}

TEST_F(GuiTest, MatrixAndColourStartFreshForEachBehaviour) {
    add([](Gui& g) {
        g.setMatrix(glm::scale(Mat4(1.f), Vec3(2.f, 2.f, 1.f)));
        g.setColor(Color{1, 1, 1, 0.5f});
        g.label({10, 10, 100, 20}, "first");
    });
    add([](Gui& g) { g.label({10, 10, 100, 20}, "second"); });
    w.frames(1);
    const auto t = texts();
    ASSERT_EQ(t.size(), 2u);
    expectRect(t[0].rect, {20, 20, 200, 40});
    EXPECT_FLOAT_EQ(t[0].color.a, 0.5f);
    EXPECT_EQ(t[0].runs[0].size, 2 * Gui::kFontSize);
    expectRect(t[1].rect, {10, 10, 100, 20});
    EXPECT_FLOAT_EQ(t[1].color.a, 1.f);
}

// The quit window: centred, dragged by any point no control takes, buttons in window coordinates.
class QuitWindow : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        w.engine().setScreenSize(1920, 1080);
        rect = {float((1920 - 400) / 2), float((1080 - 150) / 2), 400, 150};
        add([this](Gui& g) {
            if (!shown) return;
            g.setColor(Color{1, 1, 1, alpha});
            rect = g.window(
                0, rect,
                [this, &g](int) {
                    g.label({100, 50, 300, 30}, "Are you sure you want to quit game ?");
                    if (g.button({80, 110, 100, 20}, "Quit")) quit = true;
                    if (g.button({220, 110, 100, 20}, "Cancel")) shown = false;
                    g.dragWindow();
                },
                "Quit Window");
        });
        w.frames(1);
    }
    Rect rect;
    bool shown = true, quit = false;
    float alpha = 1;
};

TEST_F(QuitWindow, DragMovesTheWindowOncePerFrame) {
    expectRect(rect, {760, 465, 400, 150});
    press({770, 470});  // the title bar
    move({800, 480});
    move({820, 490});
    expectRect(rect, {810, 485, 400, 150});
    expectRect(gui->drawList().at(0).rect, rect);  // drawn where it was moved to
    release();
    move({900, 600});
    expectRect(rect, {810, 485, 400, 150});
    EXPECT_FALSE(quit);
    EXPECT_TRUE(shown);

    // A press on a control does not drag.
    press({810 + 100, 485 + 115});  // "Quit"
    move({1000, 700});
    release();
    EXPECT_TRUE(quit);
    expectRect(rect, {810, 485, 400, 150});
}

TEST_F(QuitWindow, ButtonsInWindowCoordinatesAndByScript) {
    press({760 + 230, 465 + 115});
    release();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(quit);
    w.frames(1);
    EXPECT_TRUE(gui->drawList().empty());  // hidden: nothing drawn
    EXPECT_FALSE(gui->covers({800, 500}));
    shown = true;
    w.input().click("Quit");
    w.frames(1);
    EXPECT_TRUE(quit);
}

TEST_F(QuitWindow, MeasureLaysItOutForAnotherScreenAndLeavesTheFrameAsItWas) {
    float gameTime = 0;  // what a fade counts in its GUI passes
    add([&](Gui&) { gameTime += w.engine().time().deltaTime; });
    w.frames(1);
    const Gui::Laid& laid = gui->laidOut();
    ASSERT_EQ(laid.controls.size(), 3u) << "the window, Quit, Cancel";
    EXPECT_FALSE(laid.controls[0].button);
    EXPECT_TRUE(laid.controls[1].button);
    expectRect(laid.controls[0].rect, {760, 465, 400, 150});
    expectRect(laid.controls[1].rect, {840, 575, 100, 20});
    ASSERT_EQ(laid.texts.size(), 4u);
    EXPECT_EQ(laid.texts[0].words, "Quit Window");
    EXPECT_EQ(laid.texts[2].words, "Quit");
    EXPECT_EQ(laid.texts[2].button, 1);
    EXPECT_EQ(laid.texts[2].window, 0);
    EXPECT_EQ(laid.texts[1].button, -1) << "the question is on no button";
    EXPECT_NEAR(laid.texts[2].px, Gui::kFontSize, 1e-3);
    // Its lines, centred on the button as the renderer centres them.
    EXPECT_NEAR(laid.texts[2].box.x + laid.texts[2].box.w * 0.5f, 890, 1e-3);

    // A dense phone: GUI pixels are 160-dpi pixels about the screen's middle.
    const DrawList drawn = gui->drawList();
    w.input().setMousePosition({890, 585});  // over Quit on the first screen, and held
    w.input().setMouseButton(0, true);
    w.frames(1);
    ASSERT_TRUE(quit);
    quit = false;
    const DrawList held = gui->drawList();
    const float timeBefore = gameTime;
    ASSERT_GT(timeBefore, 0);
    w.engine().setScreenSize(2400, 1080);
    w.engine().setSafeArea({110, 0, 2290, 1080, 405});
    gui->measure();
    const float k = 405.f / 160;
    expectRect(gui->laidOut().controls[0].rect,
               {1200 + (760 - 1200) * k, 540 + (465 - 540) * k, 400 * k, 150 * k});
    EXPECT_NEAR(gui->laidOut().texts[2].px, Gui::kFontSize * k, 1e-3);
    EXPECT_FALSE(quit) << "a measure takes no press";
    EXPECT_EQ(gameTime, timeBefore) << "no time passes in its passes";
    ASSERT_EQ(gui->drawList().size(), held.size()) << "the frame's draw list stays";
    for (std::size_t i = 0; i < held.size(); ++i) expectRect(gui->drawList()[i].rect, held[i].rect);
    EXPECT_TRUE(gui->covers({800, 500})) << "and so does what the touch layer asks";
    w.engine().setScreenSize(1920, 1080);
    w.engine().setSafeArea({0, 0, 0, 0, 160});
    gui->measure();
    expectRect(gui->laidOut().controls[0].rect, {760, 465, 400, 150});
    w.input().setMouseButton(0, false);
    w.frames(1);
    ASSERT_EQ(gui->drawList().size(), drawn.size());
}

TEST_F(QuitWindow, APressOnItIsForItsControlsNotForAButtonItCovers) {
    // A keypad's key drawn by an earlier behaviour, under the window's Cancel (screen 980..1080, 575..595).
    int keyPresses = 0;
    auto& key = add([&](Gui& g) { keyPresses += g.button({950, 560, 200, 200}, "5") ? 1 : 0; });
    auto& order = w.scene().hookList(3);
    std::rotate(order.begin(), order.end() - 1, order.end());  // the key's onGUI runs first
    w.frames(1);
    press({1000, 585});
    release();
    EXPECT_EQ(keyPresses, 0);
    EXPECT_FALSE(shown) << "Cancel took it";
    w.frames(1);
    press({1000, 585});  // the window is gone: the key is on top
    release();
    EXPECT_EQ(keyPresses, 1);
    (void)key;
}

TEST_F(QuitWindow, ColourTintsTheWindow) {
    alpha = 0.25f;
    w.frames(1);
    const DrawList& d = gui->drawList();
    ASSERT_GE(d.size(), 4u);  // window, title, label, two buttons with texts
    for (const auto& c : d) EXPECT_LE(c.color.a, 0.25f + 1e-6);
    EXPECT_EQ(texts().at(0).runs.at(0).text, "Quit Window");
    EXPECT_EQ(texts().at(0).align, TextAlign::UpperCenter);
}

TEST_F(GuiTest, HorizontalGroupsShareFreeWidthAmongFlexibleSpaces) {
    int clicks = 0;
    add([&](Gui& g) {
        g.beginArea({100, 50, 500, 100});
        g.beginHorizontal();
        g.flexibleSpace();
        if (g.layoutButton("Mid", 100)) ++clicks;
        g.flexibleSpace();
        g.endHorizontal();
        g.beginHorizontal();
        g.layoutLabel("left");
        g.endHorizontal();
        g.endArea();
        // The keypad's shape: a group of flexible spaces around fixed-rectangle buttons.
        g.beginHorizontal();
        g.flexibleSpace();
        g.button({0, 600, 50, 50}, "k");
        g.flexibleSpace();
        g.endHorizontal();
    });
    w.frames(2);
    const DrawList& d = gui->drawList();
    ASSERT_GE(d.size(), 2u);
    // (500 - 100 - 2 spacings) / 2 of free width on each side, inside the area at x 100.
    const float share = (500 - 100 - 2 * Gui::kSpacing) / 2;
    expectRect(d[0].rect, {100 + share + Gui::kSpacing, 50, 100, Gui::kLineHeight});
    const auto t = texts();
    ASSERT_GE(t.size(), 2u);
    EXPECT_NEAR(t[1].rect.x, 100, 1e-3);  // the second row starts at the left
    EXPECT_NEAR(t[1].rect.y, 50 + Gui::kLineHeight + Gui::kSpacing, 1e-3);
    press({100 + share + 50, 60});
    release();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w.errors(), 0);
}

// The player's text size (the caption size setting, applied by the runtime from the next frame): every
// text's size (never under the readable size) and the layout's rows (never under the skin's) follow it,
// and a button whose label no longer fits grows about its middle, drawn, laid out and pressed alike.
TEST_F(GuiTest, TextsFollowThePlayersTextSizeAndButtonsGrowWhereTheirLabelsNoLongerFit) {
    // A label's lines as the renderer measures them, and the padding either side.
    const auto needs = [](const char* label, float px) {
        return wrapText(parseRichText(label, px), 0).width + 2 * Gui::kPadding;
    };
    // Wide enough for "Cancel" at the skin's size, by two pixels.
    const float fitted = needs("Cancel", Gui::kFontSize) + 2;
    int clicks = 0;
    add([&](Gui& g) {
        g.label({100, 100, 600, 40}, "Are you sure you want to quit game ?");
        if (g.button({300, 300, fitted, 60}, "Cancel")) ++clicks;
        g.button({500, 300, 30, 20}, "<size=40>9</size>");  // too short for its label at any size
        g.beginArea({100, 500, 400, 200});
        g.beginHorizontal();
        g.layoutButton("Row");
        g.endHorizontal();
        g.layoutLabel("next");
        g.endArea();
    });
    struct Case {
        float setting;  // the stored caption size
        float scale;    // what the GUI applies
        float px;       // the skin's 14-pixel text: 0.75 would be 10.5, under the readable 2.2 mm (13.86)
    };
    const float least = 2.2f * 160 / 25.4f;
    const Case cases[] = {{1.f, 1.f, 14}, {1.25f, 1.25f, 17.5f}, {0.75f, 0.75f, least}};
    float defaultHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        writeSetting(w.runtime().prefs(), "captionSize", c.setting);
        w.frames(1);
        ASSERT_FLOAT_EQ(gui->textScale(), c.scale);
        const Gui::Laid& laid = gui->laidOut();
        ASSERT_EQ(laid.texts.size(), 5u);
        const Gui::Laid::Text& question = laid.texts[0];
        EXPECT_NEAR(question.px, c.px, 1e-3);
        if (c.scale == 1.f) defaultHeight = question.box.h;
        // Its line's height, within the pixel the font's line skip is rounded up to.
        EXPECT_NEAR(question.box.h, defaultHeight * c.px / Gui::kFontSize, 1.f);
        EXPECT_FLOAT_EQ(laid.texts[2].px, 40 * c.scale) << "a sized run scales too";

        ASSERT_EQ(laid.controls.size(), 3u);
        const Rect cancel = laid.controls[0].rect;
        const float need = needs("Cancel", c.px);
        if (c.scale > 1.f) {
            EXPECT_NEAR(cancel.w, need, 1e-3) << "grown to its label";
            EXPECT_NEAR(cancel.x + cancel.w * 0.5f, 300 + fitted * 0.5f, 1e-3) << "about its middle";
        } else {
            expectRect(cancel, {300, 300, fitted, 60});
        }
        EXPECT_GE(laid.texts[1].box.x, cancel.x);
        EXPECT_LE(laid.texts[1].box.x + laid.texts[1].box.w, cancel.x + cancel.w + 1e-3);
        // The short key grows down and up to its label's line, at every size.
        const Rect key = laid.controls[1].rect;
        EXPECT_NEAR(key.h, lineHeight(40 * c.scale), 1e-3);
        EXPECT_NEAR(key.y + key.h * 0.5f, 310, 1e-3);
        expectRect(gui->drawList().at(1).rect, cancel);  // drawn where it is laid out

        // The layout's rows are as much taller, and its fitted widths as much wider.
        const Rect row = laid.controls[2].rect;
        const float rowScale = std::max(c.scale, 1.f);  // never shorter than the skin's
        EXPECT_NEAR(row.h, Gui::kLineHeight * rowScale, 1e-3);
        EXPECT_NEAR(row.w, needs("Row", c.px), 1e-3);
        EXPECT_NEAR(laid.texts[4].box.y, 500 + Gui::kLineHeight * rowScale + Gui::kSpacing, 1e-3);

        // A press just inside the drawn edge takes the button; one just outside it does not.
        clicks = 0;
        press({cancel.x + 1, 330});
        release();
        EXPECT_EQ(clicks, 1);
        press({cancel.x - 1, 330});
        release();
        EXPECT_EQ(clicks, 1);
    }
    // Anything but a positive number counts as the skin's size.
    gui->setTextScale(0);
    EXPECT_FLOAT_EQ(gui->textScale(), 1.f);
    gui->setTextScale(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(gui->textScale(), 1.f);
}

TEST_F(GuiTest, OnlyTheRepaintPassDrawsAndMisuseIsLogged) {
    auto& p = add([](Gui& g) {
        g.box({0, 0, 50, 50});
        g.endHorizontal();  // nothing open
        g.dragWindow();     // not in a window
    });
    w.frames(1);
    EXPECT_EQ(gui->drawList().size(), 1u);
    EXPECT_TRUE(w.logged("endHorizontal without beginHorizontal"));
    EXPECT_TRUE(w.logged("dragWindow called outside"));
    p.setEnabled(false);
    w.frames(1);
    EXPECT_TRUE(gui->drawList().empty());
}

}  // namespace
