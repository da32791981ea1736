// Texts and controls on real screens: canvases scale by the short side, texts wrap, keep a readable size
// in millimetres, stay inside the safe area, keep clear of the touch controls and the UI's buttons,
// stack instead of overlapping and have their plate drawn right behind them; a canvas whose buttons do
// not fit the screen is drawn smaller until they do. The immediate-mode GUI is drawn over all of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/scene.h"
#include "engine/ui/components.h"
#include "engine/ui/gui.h"
#include "engine/ui/layout.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui.h"
#include "support/world.h"

using namespace engine;
using namespace engine::ui;

namespace {

// The scale is the screen's shorter side over the reference's shorter side, 1080. Both 1560x720
// and its portrait twin 720x1560 give 720 / 1080 = 0.667, where a scale taken from the width would
// give 0.8125 and 0.375.
TEST(CanvasScale, FollowsTheShortSideOfEveryScreenShape) {
    struct Case {
        Vec2 screen;
        float scale;
    };
    for (const Case& c :
         {Case{{1920, 1080}, 1.f}, Case{{1560, 720}, 720.f / 1080}, Case{{1024, 768}, 768.f / 1080},
          Case{{2048, 1536}, 1536.f / 1080}, Case{{720, 1560}, 720.f / 1080}}) {
        EXPECT_NEAR(canvasScaleShortSide(c.screen, {1920, 1080}), c.scale, 1e-5)
            << c.screen.x << "x" << c.screen.y;
        // A default-built canvas must agree with the free function called for a 1920x1080
        // reference, so changing the canvas defaults fails here.
        Canvas canvas;
        EXPECT_NEAR(canvas.scaleFor(int(c.screen.x), int(c.screen.y)), c.scale, 1e-5) << "the default";
    }
}

TEST(WrapText, BreaksAtSpacesWithinTheWidthAndKeepsItsOwnBreaks) {
    const std::vector<TextRun> runs{{"The forest again, years later. Father's rifle is in your hands.", 30}};
    // A width of 0 turns wrapping off, which gives the natural width of the text. The wrap width
    // below is derived from it, so the test does not depend on the font's exact advances.
    const TextBlock one = wrapText(runs, 0);
    EXPECT_EQ(one.lines, 1);
    EXPECT_NEAR(one.height, lineHeight(30), 1e-3);
    // At 40% of the natural width the text needs at least 2.5 lines, so three is the smallest
    // possible count. The spare half line absorbs what is lost by breaking only at spaces.
    const TextBlock three = wrapText(runs, one.width * 0.4f);
    EXPECT_EQ(three.lines, 3);
    EXPECT_LE(three.width, one.width * 0.4f + 2);
    EXPECT_NEAR(three.height, 3 * lineHeight(30), 1e-3);
    std::string joined;
    // Wrapping puts its line breaks into the text of the runs, so three lines joined together hold
    // exactly two newlines. The source text has none of its own.
    for (const TextRun& r : three.runs) joined += r.text;
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), 2) << joined;

    EXPECT_EQ(wrapText({{"first\nsecond", 20}}, 0).lines, 2) << "the text's own line break";
    const TextBlock word = wrapText({{"Unbreakable", 40}}, 10);
    EXPECT_EQ(word.lines, 1) << "a word wider than the width keeps its line";
    // The block reports the width the word really takes, not the limit it was given, so a caller
    // can tell that the text sticks out.
    EXPECT_GT(word.width, 10);
    EXPECT_GT(textWidth("W", 100), textWidth("i", 100)) << "proportional advances";
}

// A canvas with texts and buttons in a world whose screen, density and safe area a case sets.
struct Screen : ::testing::Test {
    testing_support::World world;
    GameObject* canvas = nullptr;
    Ui* ui = nullptr;

    // A failed assertion here is fatal, so a test body never runs with a null ui.
    void SetUp() override {
        world.emptyScene("screen");
        GameObject& c = world.scene().createObject("Canvas");
        c.addComponent<Canvas>();
        canvas = &c;
        ui = world.engine().service<Ui>();
        ASSERT_NE(ui, nullptr);
    }
    // Sets the size, safe area and density together. A safe area without a positive width, such as
    // the default argument, stands for the whole screen.
    void screen(int w, int h, float dpi, ScreenSafeArea safe = {}) {
        world.engine().setScreenSize(w, h);
        if (safe.w <= 0) safe = {0, 0, w, h, dpi};
        // The dpi argument wins over the density inside a given safe area, so a case has to get
        // only one of the two right.
        safe.dpi = dpi;
        world.engine().setSafeArea(safe);
    }
    // Positions are canvas units from the parent's centre with y pointing up, so {0, -380} lies
    // near the bottom of a 1080-unit canvas. The rectangles in a layout are screen pixels with y
    // pointing down.
    GameObject& ui_(const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
        GameObject& o = world.scene().createObject(name);
        o.transform().setParent(&parent.transform(), false);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return o;
    }
    // The returned reference lets a test change the words, size or colour later and lay the same
    // caption out again. The plate's alpha of 0.6 is what the plate test looks for.
    Text& caption(const std::string& name, const std::string& words, Vec2 pos, int size = 38,
                  Vec2 box = {1700, 80}) {
        GameObject& o = ui_(name, *canvas, pos, box);
        auto& t = o.addComponent<Text>();
        t.text = words;
        t.fontSize = size;
        t.alignment = TextAlign::MiddleCenter;
        t.plateColor = Color{0, 0, 0, 0.6f};
        return t;
    }
    GameObject& button(const std::string& name, Vec2 pos, Vec2 size, const std::string& label) {
        GameObject& b = ui_(name, *canvas, pos, size);
        b.addComponent<Image>();
        b.addComponent<Button>();
        // The label is a child object named after the button plus "Label", which is the name to
        // pass to shown().
        GameObject& l = world.scene().createObject(name + "Label");
        l.transform().setParent(&b.transform(), false);
        auto& rt = l.addComponent<RectTransform>();
        // Anchors from 0 to 1 with a zero size delta stretch the label over exactly the button's
        // rectangle, whatever size the button has.
        rt.anchorMin = Vec2(0);
        rt.anchorMax = Vec2(1);
        rt.sizeDelta = Vec2(0);
        auto& t = l.addComponent<Text>();
        t.text = label;
        t.fontSize = 40;
        t.alignment = TextAlign::MiddleCenter;
        // The label asks for a plate just as a caption does, so the plate test can tell that a
        // button's label gets none even when one is set.
        t.plateColor = Color{0, 0, 0, 0.6f};
        return b;
    }
    /// An opaque panel over the whole canvas, drawn after everything made before it.
    GameObject& opaquePanel(const std::string& name) {
        // The zero size is only a margin: once the anchors below span 0 to 1, the panel fills the
        // canvas.
        GameObject& p = ui_(name, *canvas, {0, 0}, {0, 0});
        p.getComponent<RectTransform>()->anchorMin = Vec2(0);
        p.getComponent<RectTransform>()->anchorMax = Vec2(1);
        p.addComponent<Image>().setColor(Color{0, 0, 0, 1});
        return p;
    }
    // Centres a text without setting a plate in any parent. Placed under an opaque panel it is
    // drawn in front of that panel, while texts made before the panel lie behind it.
    Text& text(const std::string& name, GameObject& parent, const std::string& words, int size, Vec2 box) {
        auto& t = ui_(name, parent, {0, 0}, box).addComponent<Text>();
        t.text = words;
        t.fontSize = size;
        t.alignment = TextAlign::MiddleCenter;
        return t;
    }
    // Returns a reference into the given layout, which must outlive it. Texts of the
    // immediate-mode GUI have no object and are passed over. A missing name throws, so a test can
    // also check that a text is not shown.
    const Ui::ShownText& shown(const Ui::Layout& l, const std::string& name) {
        for (const auto& t : l.texts)
            if (t.object && t.object->name() == name) return t;
        throw std::runtime_error("not shown: " + name);
    }
    static bool inside(const Rect& r, const Rect& s) {
        // Half a pixel of slack on each side keeps rounding in the layout from failing a test.
        return r.x >= s.x - 0.5f && r.y >= s.y - 0.5f && r.x + r.w <= s.x + s.w + 0.5f &&
               r.y + r.h <= s.y + s.h + 0.5f;
    }
};

TEST_F(Screen, CaptionsShownAtOnceStackInsideTheSafeArea) {
    struct Case {
        const char* name;
        int w, h;
        float dpi;
        ScreenSafeArea safe;
    };
    // The first two cases use the whole screen. The notch takes the left 110 of 2400 pixels, which
    // leaves a safe width of 2290.
    const Case cases[] = {
        {"a tall phone", 1560, 720, 282, {}},
        {"a 4:3 tablet", 1024, 768, 132, {}},
        {"a phone with a notch on the left", 2400, 1080, 405, {110, 0, 2290, 1080, 405}},
    };
    caption("first", "The forest again, years later. Father's rifle is in your hands.", {0, -380});
    // This has the same position as the first caption, so the two would cover each other if the
    // layout did not move one of them.
    caption("second", "Follow the path to the grove, and keep the ribbons you find on the way.", {0, -380});
    caption("top", "The way you came. E: leave the memory for the title, whenever you want to.", {0, 460});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen(c.w, c.h, c.dpi, c.safe);
        const Ui::Layout l = ui->layout();
        ASSERT_EQ(l.texts.size(), 3u);
        const Rect safe = ui->metrics().safe;
        for (const auto& t : l.texts) EXPECT_TRUE(inside(t.outer, safe)) << t.object->name();
        const Rect& first = shown(l, "first").outer;
        const Rect& second = shown(l, "second").outer;
        EXPECT_FALSE(overlaps(first, second));
        // With y pointing down, the second caption's lower edge has to be at or above the first
        // one's upper edge, give or take a pixel.
        EXPECT_LT(second.y + second.h, first.y + 1) << "the later caption stacks above the bottom one";
        EXPECT_FALSE(overlaps(shown(l, "top").outer, second));
    }
}

TEST_F(Screen, TextsKeepClearOfTheTouchControlsAndTheButtons) {
    GameObject& player = world.scene().createObject("Player");
    player.setTag("Player");
    world.scene().settings().controls = {"stick", "touchpad", "E", "R", "Jump", "Menu", "left", "X", "right"};
    caption("bottom", "The forest again, years later. Father's rifle is in your hands.", {0, -380});
    caption("reminder", "A reading room that smells of her medicine. (Press the E key to go on.)", {0, 470});
    button("tryAgain", {0, -200}, {520, 90}, "Try again");
    // Centred on the button and wider than it, 900 units against 520, so it overlaps the button
    // unless the layout moves it.
    caption("over", "What lies under the button", {0, -200}, 30, {900, 60});
    for (auto [w, h, dpi] : {std::tuple{1280, 720, 312.f}, {1024, 768, 132.f}, {2048, 1536, 264.f}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        screen(w, h, dpi);
        const Ui::Layout l = ui->layout();
        ASSERT_EQ(l.touchControls, 8u) << "the stick and seven buttons (the look pad is the free screen)";
        for (const auto& t : l.texts)
            for (std::size_t c = 0; c < l.controls.size(); ++c) {
                // The indices in own point into l.controls and name the controls a text belongs
                // on, as a label does on its button. Only those overlaps are allowed.
                const bool own = std::find(t.own.begin(), t.own.end(), int(c)) != t.own.end();
                EXPECT_TRUE(own || !overlaps(t.outer, l.controls[c]))
                    << t.object->name() << " under control " << c;
            }
        const auto& label = shown(l, "tryAgainLabel");
        EXPECT_TRUE(label.label) << "a button's label stays on its button";
        // Touch controls come first in the list and canvas buttons follow, so with one button and
        // no GUI drawn the last entry is "Try again".
        EXPECT_TRUE(inside(label.box, l.controls.back()));
        for (const auto& t : l.texts) EXPECT_TRUE(inside(t.outer, ui->metrics().safe)) << t.object->name();
    }
}

TEST_F(Screen, TextIsNeverDrawnBelowTheReadableSizeAndFollowsTheCaptionSize) {
    Text& small = caption("small", "0", {-760, 500}, 12, {200, 60});
    screen(1560, 720, 405);
    // Takes the size of the first text drawn, which is unambiguous because the scene has a single
    // caption. Finding none gives 0, which fails the checks below.
    auto sizeOf = [&](const DrawList& d) {
        for (const DrawCommand& c : d)
            if (c.kind == DrawCommand::Kind::Text && !c.runs.empty()) return c.runs.front().size;
        return 0.f;
    };
    // The caption's 12 units scale to 12 * 720 / 1080 = 8 px, while 2.2 mm at 405 dpi is about
    // 35.1 px, so the minimum decides.
    EXPECT_NEAR(sizeOf(ui->drawList()), 2.2f * 405 / 25.4f, 0.01f) << "12 units would be 8 px at 405 dpi";
    small.fontSize = 60;
    const float normal = sizeOf(ui->drawList());
    // Here 60 units become 40 px, already above the 35.1 px minimum, so only the canvas scale
    // counts.
    EXPECT_NEAR(normal, 60 * 720.f / 1080, 0.01f) << "big enough as it is";
    ui->setTextScale(1.5f);
    EXPECT_NEAR(sizeOf(ui->drawList()), normal * 1.5f, 0.01f) << "the player's caption size";
    small.fontSize = 12;
    ui->setTextScale(0.75f);
    EXPECT_NEAR(sizeOf(ui->drawList()), 2.2f * 405 / 25.4f, 0.01f)
        << "the smallest caption size stays readable";
    ui->setTextScale(1.25f);
    // The player's factor applies after the text is raised to the minimum, giving 1.25 * 35.1 =
    // 43.8 px. Applied before it, 8 * 1.25 = 10 px would end at 35.1 again and the setting would
    // do nothing.
    EXPECT_NEAR(sizeOf(ui->drawList()), 1.25f * 2.2f * 405 / 25.4f, 0.01f)
        << "a caption raised to the readable size grows with a larger caption size too";
    ui->setTextScale(1.f);
}

TEST_F(Screen, APlateIsDrawnRightBehindItsTextButNotBehindAButtonsLabel) {
    Text& t = caption("c", "Words on a plate", {0, 0});
    button("b", {0, -300}, {400, 90}, "Go on");
    screen(1280, 720, 160);
    const DrawList d = ui->drawList();
    const auto at = std::find_if(d.begin(), d.end(), [](const DrawCommand& c) {
        return c.kind == DrawCommand::Kind::Text && c.runs.front().text == "Words on a plate";
    });
    ASSERT_NE(at, d.end());
    // The next step reads the command before the text, so the text must not be the first one in
    // the list.
    ASSERT_NE(at, d.begin());
    // Commands are listed in painting order, so the one just before the text is what lies directly
    // behind it.
    const DrawCommand& plate = *(at - 1);
    EXPECT_EQ(plate.kind, DrawCommand::Kind::Rect);
    EXPECT_NEAR(plate.color.a, 0.6f, 1e-5);
    EXPECT_TRUE(inside(at->rect, plate.rect)) << "the plate holds the lines";
    // The caption's full rectangle is 1700 units, or about 1133 px on this screen.
    EXPECT_LT(at->rect.w, 1700 * 720.f / 1080) << "it hugs the words, not the caption's whole rectangle";
    const auto label = std::find_if(d.begin(), d.end(), [](const DrawCommand& c) {
        return c.kind == DrawCommand::Kind::Text && c.runs.front().text == "Go on";
    });
    ASSERT_NE(label, d.end());
    EXPECT_EQ((label - 1)->kind, DrawCommand::Kind::Rect);
    EXPECT_NE((label - 1)->color.a, 0.6f) << "the button's own image is behind its label";
    // A fading text fades its plate with it.
    t.setColor(Color{1, 1, 1, 0.5f});
    const DrawList faded = ui->drawList();
    int plates = 0;
    for (std::size_t i = 1; i < faded.size(); ++i) {
        if (faded[i].kind != DrawCommand::Kind::Text || faded[i].runs.front().text != "Words on a plate")
            continue;
        // The plate's own alpha is multiplied by the text's: 0.6 * 0.5 = 0.3.
        EXPECT_NEAR(faded[i - 1].color.a, 0.3f, 1e-5);
        ++plates;
    }
    // Without this count the check inside the loop would pass unnoticed if the text were not drawn
    // at all.
    EXPECT_EQ(plates, 1);
}

TEST_F(Screen, ATextUnderAnOpaquePanelTakesNoPlace) {
    caption("gameOver", "The shadow has you.", {0, 0});
    // The panel is made after the caption and so covers it. Both texts aim for the centre, so a
    // covered caption that still counted would push the loading text away.
    text("LoadingText", opaquePanel("Loading"), "Loading...", 48, {1200, 80});
    screen(1024, 768, 132);
    const Ui::Layout l = ui->layout();
    ASSERT_EQ(l.texts.size(), 1u) << "the covered text is not shown";
    EXPECT_EQ(l.texts[0].object->name(), "LoadingText");
    EXPECT_NEAR(l.texts[0].box.y + l.texts[0].box.h * 0.5f, 384, 1) << "so the loading text keeps its place";
}

TEST_F(Screen, AButtonUnderAnOpaquePanelDoesNotMoveThePanelsTexts) {
    // The title's buttons under a settings panel opened over them: the panel's label keeps its place.
    button("chapters", {0, 0}, {520, 90}, "Chapters");
    // The label shares the button's centre and would have to move if the covered button still took
    // up room.
    text("LookLabel", opaquePanel("Settings"), "Look speed", 30, {520, 44});
    screen(1280, 720, 160);
    const Ui::Layout l = ui->layout();
    ASSERT_EQ(l.texts.size(), 1u) << "the button's own label is covered too";
    const Rect& box = l.texts[0].box;
    EXPECT_NEAR(box.x + box.w * 0.5f, 640, 1);
    EXPECT_NEAR(box.y + box.h * 0.5f, 360, 1);
}

// Draws what a test gives it with the immediate-mode GUI.
class GuiDrawer : public Behaviour {
public:
    // Called on each frame without a check for being empty, so it must be set before the first
    // frame runs. Tests swap it between frames to change what is drawn.
    std::function<void(Gui&)> fn;
    void onGUI() override { fn(*engine().service<Gui>()); }
};

// Counts the presses the retained UI delivers to its object.
class Presses : public Behaviour, public PointerHandler {
public:
    int n = 0;
    void onPointerDown(const PointerEvent&) override { ++n; }
};

TEST_F(Screen, TheGuiIsDrawnOverTheRetainedUiCaptionsKeepClearOfItsButtonsAndItsPressesAreItsOwn) {
    // A keypad key over the screen's middle, a window over a retained button at the top left.
    bool keyPressed = false;
    auto& drawer = world.scene().createObject("gui").addComponent<GuiDrawer>();
    drawer.fn = [&](Gui& g) {
        // The GUI is declared anew each frame, so |= keeps a press reported by an earlier one. It
        // also still calls button() once the flag is set, which an || would skip.
        keyPressed |= g.button({540, 260, 200, 200}, "5");
        g.window(
            0, {0, 0, 500, 200}, [](int) {}, "Window");
    };
    caption("middle", "Under the key", {0, 0}, 38, {600, 80});
    // At a scale of 0.667 the button covers about x 33 to 233 and y 20 to 87, entirely within the
    // 500x200 window.
    GameObject& under = button("under", {-760, 460}, {300, 100}, "Behind");
    auto& presses = under.addComponent<Presses>();
    screen(1280, 720, 160);
    // The layout learns of the GUI's controls from a drawn frame, so one has to run before it is
    // asked for.
    world.frames(1);
    const Ui::Layout l = ui->layout();
    // One entry for each GUI control in drawing order, matching l.controls from guiFirst on. True
    // marks a button that texts must avoid, false a window.
    ASSERT_EQ(l.guiButton, (std::vector<bool>{true, false})) << "the key, then the window";
    const Rect key = l.controls[l.guiFirst], window = l.controls[l.guiFirst + 1];
    EXPECT_EQ(key, (Rect{540, 260, 200, 200}));
    EXPECT_FALSE(overlaps(shown(l, "middle").outer, key)) << "the caption moves clear of the GUI's button";
    EXPECT_THROW(shown(l, "underLabel"), std::runtime_error) << "the window covers the button and its label";
    // A covered button keeps its slot with zero width, so the positions of the other controls in
    // the list do not shift.
    EXPECT_EQ(l.controls[l.guiFirst - 1].w, 0) << "... so the button takes no place";
    int guiTexts = 0;
    for (const auto& t : l.texts)
        if (!t.object) {
            ++guiTexts;
            const int control = t.gui == "5" ? int(l.guiFirst) : int(l.guiFirst) + 1;
            EXPECT_EQ(t.own, std::vector<int>{control}) << t.gui << " is on its control";
            EXPECT_TRUE(inside(t.box, l.controls[std::size_t(control)])) << t.gui;
        }
    EXPECT_EQ(guiTexts, 2) << "the key's digit and the window's title";

    // A press on the window over the retained button is the GUI's; beside the window the button takes it.
    const Rect behind = *ui->screenRect(under);
    // The presses below prove something only if the button really lies under the window.
    ASSERT_TRUE(overlaps(behind, window));
    // The button goes down in one frame and up in the next, so every call starts from a released
    // mouse and counts as a fresh press.
    auto press = [&](Vec2 p) {
        world.input().setMousePosition(p);
        world.input().setMouseButton(0, true);
        world.frames(1);
        world.input().setMouseButton(0, false);
        world.frames(1);
    };
    press({behind.x + 10, behind.y + 10});
    EXPECT_EQ(presses.n, 0);
    drawer.fn = [&](Gui& g) { keyPressed |= g.button({540, 260, 200, 200}, "5"); };
    // A frame without the window has to be drawn before the press, or the old window would still
    // claim it.
    world.frames(1);
    press({behind.x + 10, behind.y + 10});
    EXPECT_EQ(presses.n, 1) << "with the window gone";
    press({640, 360});
    EXPECT_TRUE(keyPressed);
}

// A caption over a keypad that fills the screen's middle, with no room below it: it goes past the first
// row towards the top edge where that row leaves room, and where it leaves less, a step smaller (never
// under the readable size) until it fits there.
TEST_F(Screen, ACaptionWithNoPlaceTowardsTheMiddleGoesEdgewardsThenSmaller) {
    struct Case {
        const char* name;
        float firstRow, step, height;  // the keys' rows: the first one's top, their pitch and height
        bool smaller;
    };
    // Both grids end at 720 of 768 pixels, 120 + 4 * 124 + 104 and 40 + 4 * 140 + 120, and leave
    // only 20 px between rows. The caption's one way out is above the first row, with 120 px of
    // room in one case and 40 in the other.
    const Case cases[] = {
        {"room above the first row", 120, 124, 104, false},
        {"less room above the first row", 40, 140, 120, true},
    };
    Case grid = cases[0];
    bool drawKeys = false;
    auto& drawer = world.scene().createObject("gui").addComponent<GuiDrawer>();
    drawer.fn = [&](Gui& g) {
        // The keys stay away until the caption's unhindered size has been measured.
        if (!drawKeys) return;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 8; ++col)
                g.button({8.f + 128.f * float(col), grid.firstRow + grid.step * float(row), 112, grid.height},
                         "k");
    };
    // The centre falls at about 384 - 330 * 0.711 = 149 px, inside the first row of keys in both
    // cases.
    caption("above", "The way on is above the keys.", {0, 330});
    screen(1024, 768, 160);
    world.frames(1);
    // The temporary layout lives to the end of this statement, long enough to copy the number out.
    const float fullPx = shown(ui->layout(), "above").px;
    drawKeys = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid = c;
        // The drawer reads grid by reference, so the new rows reach the layout only after another
        // frame.
        world.frames(1);
        const Ui::Layout l = ui->layout();
        ASSERT_EQ(l.guiButton.size(), 40u);
        const auto& t = shown(l, "above");
        for (std::size_t k = l.guiFirst; k < l.controls.size(); ++k)
            EXPECT_FALSE(overlaps(t.outer, l.controls[k])) << "under the key at " << l.controls[k].y;
        EXPECT_LE(t.outer.y + t.outer.h, c.firstRow) << "above the first row";
        EXPECT_TRUE(inside(t.outer, ui->metrics().safe));
        if (c.smaller) {
            EXPECT_LT(t.px, fullPx);
            EXPECT_GE(t.px, ui->metrics().mm(kMinTextMm) - 0.01f);
        } else {
            // With enough room the caption must only move, so its size has to stay exactly as it
            // was.
            EXPECT_FLOAT_EQ(t.px, fullPx);
        }
    }
}

TEST_F(Screen, ACanvasWhoseButtonsDoNotFitIsDrawnSmallerUntilTheyDo) {
    // Three columns laid out for a 16:9 screen: 1820 units across, wider than a 4:3 screen's 1440.
    for (float x : {-620.f, 0.f, 620.f}) button("b" + std::to_string(int(x)), {x, 0}, {580, 80}, "Chapter");
    for (auto [w, h] : {std::pair{1920, 1080}, {1024, 768}, {2048, 1536}}) {
        screen(w, h, 160);
        const Ui::Layout l = ui->layout();
        ASSERT_EQ(l.controls.size(), 3u);
        for (const Rect& c : l.controls) EXPECT_TRUE(inside(c, ui->metrics().safe)) << w << "x" << h;
        // Neighbouring columns are just 40 units apart. Shrinking the whole canvas keeps that gap,
        // whereas pushing the outer buttons inwards one by one would make them overlap.
        EXPECT_FALSE(overlaps(l.controls[0], l.controls[1]));
    }
}

}  // namespace
