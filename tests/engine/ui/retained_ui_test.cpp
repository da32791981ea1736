// The retained UI over a small menu scene: layout in screen pixels, draw order, pointer events from the
// mouse and from touches, bound calls of buttons and sliders, virtual buttons and script clicks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/ui/components.h"
#include "engine/ui/ui.h"
#include "support/world.h"

using namespace engine;
using namespace engine::ui;
using testing_support::World;

namespace {

// Records the operations bound buttons and sliders call on it.
class Probe : public Behaviour {
public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void Load(int i) { calls.push_back("Load " + std::to_string(i)); }
    void SetVolume(float v) {
        std::ostringstream s;
        s << "SetVolume " << v;
        calls.push_back(s.str());
    }
    void Say(std::string s) { calls.push_back("Say " + s); }
    void Go() { scenes().loadScene("after"); }
    static void describe(Describe& d) {
        d.op("Hit", &Probe::Hit)
            .op("Load", &Probe::Load)
            .op("SetVolume", &Probe::SetVolume)
            .op("Say", &Probe::Say)
            .op("Go", &Probe::Go);
    }
};

// A behaviour that takes pointer events, like the game's touch field and touch button.
class TouchProbe : public Behaviour, public PointerHandler {
public:
    std::vector<std::string> events;
    void onPointerDown(const PointerEvent& e) override {
        events.push_back(fmt("down", e.pointerId, e.position));
    }
    void onDrag(const PointerEvent& e) override { events.push_back(fmt("drag", e.pointerId, e.delta)); }
    void onPointerUp(const PointerEvent& e) override { events.push_back(fmt("up", e.pointerId, e.position)); }
    void onPointerClick(const PointerEvent& e) override {
        events.push_back(fmt("click", e.pointerId, e.position));
    }

private:
    static std::string fmt(const char* what, int id, Vec2 v) {
        std::ostringstream s;
        s << what << " " << id << " " << v.x << "," << v.y;
        return s.str();
    }
};

void registerProbes(Registry& r) {
    r.add<Probe>("Probe");
    r.add<TouchProbe>("TouchProbe");
}

class MenuScene : public ::testing::Test {
protected:
    MenuScene()
        : w({.scenesDir = testing_support::sourceDir() + "/tests/engine/ui/fixtures",
             .registerTypes = registerProbes}) {}
    void SetUp() override {
        ASSERT_TRUE(w.load("menu"));
        w.frames(1);
        ui = w.engine().service<Ui>();
        ASSERT_NE(ui, nullptr);
    }
    GameObject& obj(const char* id) {
        GameObject* o = w.scene().findByFileId(id);
        EXPECT_NE(o, nullptr) << id;
        return *o;
    }
    Probe& probe() { return *obj("probe").getComponent<Probe>(); }
    std::vector<std::string>& touches(const char* id) { return obj(id).getComponent<TouchProbe>()->events; }
    void mouseDown(Vec2 p) {
        w.input().setMousePosition(p);
        w.input().setMouseButton(0, true);
        w.frames(1);
    }
    void mouseMove(Vec2 p) {
        w.input().setMousePosition(p);
        w.frames(1);
    }
    void mouseUp(Vec2 p) {
        w.input().setMousePosition(p);
        w.input().setMouseButton(0, false);
        w.frames(1);
    }
    void click(const std::string& id) {
        w.input().click(id);
        w.frames(1);
    }

    World w;
    Ui* ui = nullptr;
};

void expectRect(const std::optional<Rect>& got, Rect want) {
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(got->x, want.x, 1e-3);
    EXPECT_NEAR(got->y, want.y, 1e-3);
    EXPECT_NEAR(got->w, want.w, 1e-3);
    EXPECT_NEAR(got->h, want.h, 1e-3);
}

// The headless screen is 1280 × 720: a 1920 × 1080 canvas scales by 2/3, and canvas y up becomes screen y
// down.
TEST_F(MenuScene, RectanglesInScreenPixels) {
    expectRect(ui->screenRect(obj("panel")), {0, 0, 1280, 720});
    expectRect(ui->screenRect(obj("play")), {540, 720 - 590 * 2.f / 3, 200, 100 * 2.f / 3});
    expectRect(ui->screenRect(obj("volume")), {100 * 2.f / 3, 720 - 140 * 2.f / 3, 400, 40 * 2.f / 3});
    expectRect(ui->screenRect(obj("watchButton")), {1670 * 2.f / 3, 620, 200 * 2.f / 3, 100 * 2.f / 3});
    expectRect(ui->screenRect(obj("over")), {0, 0, 100, 100});
    expectRect(ui->screenRect(obj("playLabel")), *ui->screenRect(obj("play")));  // no RectTransform: fills
    EXPECT_FALSE(ui->screenRect(obj("hidden")).has_value());

    // A wider screen keeps the canvas centred content centred.
    w.engine().setScreenSize(2560, 1080);
    const float s = std::sqrt(4.f / 3.f);
    expectRect(ui->screenRect(obj("play")), {1280 - 150 * s, 540 - 50 * s, 300 * s, 100 * s});
}

TEST_F(MenuScene, DrawListBackToFrontWithTextRuns) {
    const DrawList d = ui->drawList();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.front().kind, DrawCommand::Kind::Rect);  // the panel first
    EXPECT_EQ(d.front().color, (Color{0, 0, 0, 0.5f}));
    auto text = std::find_if(d.begin(), d.end(), [](auto& c) { return c.kind == DrawCommand::Kind::Text; });
    ASSERT_NE(text, d.end());
    EXPECT_EQ(text->align, TextAlign::MiddleCenter);
    ASSERT_EQ(text->runs.size(), 2u);
    EXPECT_EQ(text->runs[0].text, "P");
    EXPECT_NEAR(text->runs[0].size, 40 * 2.f / 3, 1e-4);
    EXPECT_EQ(text->runs[1].text, "lay");
    EXPECT_NEAR(text->runs[1].size, 30 * 2.f / 3, 1e-4);
    // The play button's image comes before its label (parents draw under children).
    auto playImage = std::find_if(d.begin(), d.end(), [](auto& c) {
        return c.color == Color{0.3f, 0.2f, 0.2f, 1};
    });
    EXPECT_LT(playImage - d.begin(), text - d.begin());

    // The slider: track, fill to the value, handle. Value 0 of -80..0 fills the whole track.
    const Rect sliderRect = *ui->screenRect(obj("volume"));
    auto fillWidth = [&](const DrawList& list) {
        auto track = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.rect == sliderRect; });
        EXPECT_NE(track, list.end());
        EXPECT_LT(track + 2, list.end());
        return (track + 1)->rect.w;
    };
    EXPECT_NEAR(fillWidth(d), sliderRect.w, 1e-3);
    obj("volume").getComponent<Slider>()->setValueWithoutNotify(-60);
    EXPECT_NEAR(fillWidth(ui->drawList()), sliderRect.w * 0.25f, 1e-3);

    // Colour written through the interface clips use shows in the next list; inactive objects draw nothing.
    ColorTarget* ct = obj("panel").getComponent<Image>();
    ct->setColor(Color{1, 0, 0, 1});
    obj("play").setActive(false);
    const DrawList d3 = ui->drawList();
    EXPECT_EQ(d3.front().color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(std::count_if(d3.begin(), d3.end(), [](auto& c) { return c.kind == DrawCommand::Kind::Text; }),
              0);
}

TEST_F(MenuScene, MouseClickCallsBoundOperationsOnce) {
    const Vec2 centre(640, 360);
    // The label over the button takes the hit and hands it to the button (its nearest handler).
    obj("playLabel").getComponent<Text>()->raycastTarget = true;
    mouseDown(centre);
    EXPECT_TRUE(probe().calls.empty());  // a click is a release over the pressed button
    mouseUp(centre + Vec2(20, 5));
    EXPECT_EQ(probe().calls, (std::vector<std::string>{"Hit", "Load 3"}));
    ASSERT_EQ(w.events("ui.click").size(), 1u);
    EXPECT_NE(w.events("ui.click")[0].find("\"id\":\"play\""), std::string::npos);

    probe().calls.clear();
    struct Case {
        const char* what;
        Vec2 down, up;
    };
    const std::vector<Case> noClick = {
        {"released outside", centre, {10, 700}},
        {"pressed outside, released inside", {10, 700}, centre},
        {"pressed on the locked button", {1200, 50}, {1200, 50}},
    };
    for (const auto& c : noClick) {
        SCOPED_TRACE(c.what);
        mouseDown(c.down);
        mouseUp(c.up);
        EXPECT_TRUE(probe().calls.empty());
    }
    EXPECT_EQ(w.events("ui.click").size(), 1u);

    // The script verb "mouse 0" (a tap of the button) clicks too.
    w.input().setMousePosition(centre);
    w.input().tapMouseButton(0);
    w.frames(2);
    EXPECT_EQ(probe().calls, (std::vector<std::string>{"Hit", "Load 3"}));
}

TEST_F(MenuScene, HitTestingFollowsDrawOrder) {
    struct Case {
        Vec2 at;
        const char* want;  // who gets the press
    };
    // "over" is drawn after "under"; the fully transparent and the non-raycast full-screen images on top
    // of everything let pointers through.
    for (const Case& c : std::vector<Case>{{{50, 50}, "over"}, {{150, 150}, "under"}}) {
        SCOPED_TRACE(c.want);
        touches("over").clear();
        touches("under").clear();
        mouseDown(c.at);
        mouseUp(c.at);
        const char* other = std::string(c.want) == "over" ? "under" : "over";
        EXPECT_EQ(touches(c.want).size(), 3u);  // down, up, click
        EXPECT_TRUE(touches(other).empty());
    }
    EXPECT_EQ(ui->hitTest({50, 50}), &obj("over"));
    obj("over").setActive(false);
    EXPECT_EQ(ui->hitTest({50, 50}), &obj("under"));
    // A visible overlay blocks what is under it even without a handler of its own.
    obj("ghost").getComponent<Image>()->setColor(Color{0, 0, 0, 0.2f});
    EXPECT_EQ(ui->hitTest({50, 50}), &obj("ghost"));
    mouseDown({640, 360});
    mouseUp({640, 360});
    EXPECT_TRUE(probe().calls.empty());
}

TEST_F(MenuScene, TouchesKeepTheirIdsAndDeliverDrag) {
    using P = Touch::Phase;
    auto set = [&](std::vector<Touch> t) {
        w.input().setTouches(std::move(t));
        w.frames(1);
    };
    w.input().setMousePosition({150, 150});
    w.input().setMouseButton(0, true);  // ignored while fingers are down
    set({{3, {50, 50}, {0, 0}, P::Began}});
    set({{3, {60, 55}, {10, 5}, P::Moved}, {5, {150, 150}, {0, 0}, P::Began}});
    set({{3, {60, 55}, {0, 0}, P::Stationary}, {5, {140, 150}, {-10, 0}, P::Moved}});
    set({{3, {70, 60}, {10, 5}, P::Ended}, {5, {140, 150}, {0, 0}, P::Stationary}});
    set({});  // finger 5 is gone without an Ended phase: it is released where it was last seen
    EXPECT_EQ(touches("over"),
              (std::vector<std::string>{"down 3 50,50", "drag 3 10,5", "up 3 70,60", "click 3 70,60"}));
    EXPECT_EQ(touches("under"), (std::vector<std::string>{"down 5 150,150", "drag 5 -10,0", "up 5 140,150",
                                                          "click 5 140,150"}));
    w.input().setMouseButton(0, false);
}

TEST_F(MenuScene, SliderDragAndSetValue) {
    Slider& s = *obj("volume").getComponent<Slider>();
    const Rect r = *ui->screenRect(obj("volume"));
    const float y = r.y + r.h / 2;
    mouseDown({r.x + r.w * 0.25f, y});
    EXPECT_FLOAT_EQ(s.value(), -60);
    mouseMove({r.x + r.w * 0.75f, y});
    mouseMove({r.x + r.w * 2.f, y});  // dragged past the end: the maximum
    mouseUp({r.x + r.w * 2.f, y});
    EXPECT_EQ(probe().calls, (std::vector<std::string>{"SetVolume -60", "SetVolume -20", "SetVolume 0"}));
    const auto traced = w.events("ui.slider");
    ASSERT_EQ(traced.size(), 3u);
    EXPECT_NE(traced[1].find("\"id\":\"volume\""), std::string::npos);
    EXPECT_NE(traced[1].find("\"value\":-20"), std::string::npos);

    struct Case {
        float min, max;
        bool whole;
        float in, want;
    };
    const std::vector<Case> cases = {
        {0, 1, false, 0.5f, 0.5f}, {0, 1, false, 2, 1},       {0, 1, false, -1, 0},  {0, 10, true, 3.4f, 3},
        {0, 10, true, 3.6f, 4},    {-80, 0, false, -40, -40}, {0, 1, false, NAN, 0}, {5, 5, false, 9, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        s.minValue = c.min;
        s.maxValue = c.max;
        s.wholeNumbers = c.whole;
        s.setValue(c.in);
        EXPECT_FLOAT_EQ(s.value(), c.want);
    }
    // An operation gets the value exactly as the slider holds it, once per change.
    s.minValue = -80;
    s.maxValue = 0;
    s.wholeNumbers = false;
    probe().calls.clear();
    s.setValue(-12.5f);
    s.setValue(-12.5f);
    s.setValueWithoutNotify(-30);
    EXPECT_EQ(probe().calls, (std::vector<std::string>{"SetVolume -12.5"}));
    EXPECT_FLOAT_EQ(s.value(), -30);
}

TEST_F(MenuScene, VirtualButtonRaisesTheNamedButton) {
    const Rect r = *ui->screenRect(obj("watchButton"));
    const Vec2 at(r.x + 10, r.y + 10);
    mouseDown(at);  // delivered this frame, seen by behaviours from the next latch
    EXPECT_FALSE(w.input().getButton("watch"));
    w.frames(1);
    EXPECT_TRUE(w.input().getButtonDown("watch"));
    w.frames(1);
    EXPECT_TRUE(w.input().getButton("watch"));
    EXPECT_FALSE(w.input().getButtonDown("watch"));
    mouseUp(at);
    w.frames(1);
    EXPECT_TRUE(w.input().getButtonUp("watch"));
    EXPECT_FALSE(w.input().getButton("watch"));

    // Hidden while held (the select panel closes): the button is released.
    mouseDown(at);
    w.frames(1);
    EXPECT_TRUE(w.input().getButton("watch"));
    obj("watchButton").setActive(false);
    w.frames(1);
    EXPECT_FALSE(w.input().getButton("watch"));
    w.input().setMouseButton(0, false);
}

TEST_F(MenuScene, ScriptClicksByIdOrName) {
    struct Case {
        const char* id;
        std::vector<std::string> calls;
        bool warned;  // nothing took the click
    };
    const std::vector<Case> cases = {
        {"play", {"Hit", "Load 3"}, false},
        {"PlayButton", {"Hit", "Load 3"}, false},
        {"Canvas/Panel/PlayButton", {"Hit", "Load 3"}, false},
        {"Twin", {"Say twin"}, false},  // the first object of that name has no button
        {"locked", {}, false},          // found, but not interactable
        {"hidden", {}, true},           // inactive objects cannot be clicked
        {"nobody", {}, true},
        {"broken", {"Say still here"}, false},  // a bad binding is logged; the next one still runs
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        probe().calls.clear();
        const auto logsBefore = w.logs().size();
        click(c.id);
        EXPECT_EQ(probe().calls, c.calls);
        bool warned = false;
        for (auto i = logsBefore; i < w.logs().size(); ++i)
            warned |= w.logs()[i].second.find(std::string("click '") + c.id + "'") != std::string::npos;
        EXPECT_EQ(warned, c.warned);
    }
    EXPECT_TRUE(w.logged("NoSuchOp"));

    click("watchButton");  // a virtual button is tapped: down for one frame
    w.frames(1);
    EXPECT_TRUE(w.input().getButtonDown("watch"));
    w.frames(1);
    EXPECT_FALSE(w.input().getButton("watch"));
}

TEST_F(MenuScene, BindingsAreCheckedAtLoad) {
    EXPECT_TRUE(w.logged("the button of 'broken' calls 'NoSuchOp', which no component of 'Probe' has"));
    EXPECT_EQ(w.errors(), 1);  // every other binding of the scene is sound
}

// A click handled in a frame asks for the switch, which happens at the end of that same frame.
TEST_F(MenuScene, ClickedSceneSwitchTakesEffectAtTheEndOfTheFrame) {
    auto& b = obj("panel").addComponent<Button>();
    UiCall go;
    go.target = &obj("probe");
    go.hasTarget = true;
    go.op = "Go";
    b.onClick.push_back(go);
    click("Panel");
    EXPECT_EQ(w.scene().name(), "after");
    const auto loaded = w.events("scene.loaded");
    ASSERT_FALSE(loaded.empty());
    const auto clicked = w.events("ui.click");
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0].substr(0, clicked[0].find(",\"t\"")),
              loaded.back().substr(0, loaded.back().find(",\"t\"")));
}

TEST_F(MenuScene, PressHeldAcrossASceneSwitch) {
    const int errorsBefore = w.errors();
    mouseDown({50, 50});
    ASSERT_EQ(touches("over").size(), 1u);
    w.engine().scenes().loadScene("after");
    w.frames(1);
    mouseUp({50, 50});
    EXPECT_EQ(w.errors(), errorsBefore);
}

TEST(UiSceneFiles, BrokenBindingsAreReportedWithTheirPath) {
    testing_support::TempDir dir;
    World w({.registerTypes = registerProbes});
    struct Case {
        const char* component;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"({"type": "Button", "onClick": [{"target": "@p"}]})", "\"op\""},
        {R"({"type": "Button", "onClick": [{"op": "Hit", "target": 3}]})", "target"},
        {R"({"type": "Button", "onClick": [{"op": "Hit", "tagret": "@p"}]})", "tagret"},
        {R"({"type": "Button", "onClick": {"op": "Hit"}})", "list"},
        {R"({"type": "Text", "alignment": "Centre"})", "MiddleCenter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        const std::string path = dir.path() + "/bad.json";
        std::ofstream(path) << R"({"scene": "bad", "objects": [{"id": "p", "components": [{"type": "Probe"}]},
                                   {"id": "b", "components": [)"
                            << c.component << "]}]}";
        const auto issues = w.runtime().files().validate(path);
        ASSERT_FALSE(issues.empty());
        EXPECT_NE(issues[0].text().find("/objects/1/components/0"), std::string::npos) << issues[0].text();
        EXPECT_NE(issues[0].text().find(c.message), std::string::npos) << issues[0].text();
    }
}

}  // namespace

namespace {

// The whole road from an input script's `click` through the headless runner to the bound calls.
TEST(UiHeadless, InputScriptClicksReachButtons) {
    testing_support::TempDir dir;
    World w({.scenesDir = testing_support::sourceDir() + "/tests/engine/ui/fixtures",
             .registerTypes = registerProbes});
    const std::string script = dir.path() + "/menu.input";
    std::ofstream(script) << "# presses by scene-file id and by name\n0.1 click play\n0.2 click Twin\n";
    ASSERT_EQ(runHeadless(w.runtime(), {.scene = "menu", .inputPath = script, .frames = 30}), 0);
    const auto clicks = w.events("ui.click");
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_NE(clicks[0].find("\"id\":\"play\""), std::string::npos);
    EXPECT_NE(clicks[1].find("\"id\":\"twinB\""), std::string::npos);
    EXPECT_EQ(w.scene().findByFileId("probe")->getComponent<Probe>()->calls,
              (std::vector<std::string>{"Hit", "Load 3", "Say twin"}));
}

}  // namespace
