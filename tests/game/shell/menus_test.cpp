// The title, pause and quit menus through the engine: buttons clicked through the UI, "Menu", "PlayPause"
// and Escape through the input layer, frames stepped with the time scale at 0 and 1.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/core/scene.h"
#include "engine/physics/character_controller.h"
#include "engine/prefs/settings.h"
#include "engine/ui/gui.h"
#include "game/common/shared_statics.h"
#include "game/player/first_person_controller.h"
#include "game/register.h"
#include "game/shell/menus.h"
#include "game/shell/quit_window.h"
#include "support/world.h"

namespace {

using engine::GameObject;
using engine::Vec3;
namespace fs = std::filesystem;

// Records in its GUI pass whether `watched` is active: what a frame shows after the UI's clicks. The record
// outlives the scene.
std::vector<std::string> seen;
// Reached from scene files by its registered name, so the title scene below can hold one without
// the test adding it.
class PanelWatch : public engine::Behaviour {
public:
    // Filled by the scene file through the "watched" field. An unset reference is recorded as
    // hidden.
    engine::Ref<GameObject> watched;
    void onGUI() override {
        // onGUI runs more than once a frame, so recording on the repaint alone gives one entry a
        // frame. The title tests rely on that when they compare the whole list.
        if (engine().guiPass() == engine::Engine::GuiPass::Repaint)
            seen.push_back(scene().name() + (watched && watched->activeSelf() ? ":shown" : ":hidden"));
    }
    static void describe(engine::Describe& d) { d.field("watched", &PanelWatch::watched); }
};

// Counts frames and, in a routine, scaled seconds in steps of 0.1 s.
class Ticker : public engine::Behaviour {
public:
    int updates = 0;
    int ticks = 0;
    // The routine begins with the component's first frame, so a fixture has to run a frame before
    // it reads the counters.
    void start() override { startRoutine(run()); }
    void update() override { ++updates; }
    engine::Routine run() {
        // Each turn waits on scaled time. At time scale 0 the wait does not finish, so `ticks`
        // stands still while `updates` goes on rising.
        for (;;) {
            co_await engine::seconds(0.1);
            ++ticks;
        }
    }
};

// Handed to the world as its registration step, in place of the game's own, so that scene files
// and addComponent can use the two test components beside the game's types.
void registerAll(engine::Registry& r) {
    game::registerGameTypes(r);
    r.add<PanelWatch>("PanelWatch");
    r.add<Ticker>("Ticker");
}

// The loading panel is not marked inactive, so the menu itself has to hide it at the start, which
// the first record in `seen` checks. It covers the whole canvas but takes no raycasts, so it
// cannot swallow clicks meant for the buttons. The buttons are 60 high and 100 apart, so they do
// not overlap.
const char* kTitle = R"({ "scene": "MainTitle_Hospital",
  "objects": [
    { "id": "menu", "name": "Menu", "components": [ { "type": "NewMainMenu", "fields": { "Panel1": "@loading" } } ] },
    { "id": "watch", "name": "Watch", "components": [ { "type": "PanelWatch", "fields": { "watched": "@loading" } } ] },
    { "id": "canvas", "name": "Canvas", "components": [ { "type": "Canvas", "referenceResolution": [1280, 720] } ],
      "children": [
        { "id": "loading", "name": "Loading",
          "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                          { "type": "Image", "color": [0, 0, 0, 1], "raycastTarget": false } ] },
        { "id": "play", "name": "Play",
          "components": [ { "type": "RectTransform", "anchoredPosition": [0, 100], "sizeDelta": [200, 60] }, { "type": "Image" },
                          { "type": "Button", "onClick": [ { "target": "@menu", "op": "PlayGame" } ] } ] },
        { "id": "chapters", "name": "Chapters",
          "components": [ { "type": "RectTransform", "sizeDelta": [200, 60] }, { "type": "Image" },
                          { "type": "Button", "onClick": [ { "target": "@menu", "op": "Chapter" } ] } ] },
        { "id": "quit", "name": "Quit",
          "components": [ { "type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [200, 60] }, { "type": "Image" },
                          { "type": "Button", "onClick": [ { "target": "@menu", "op": "QuitGame" } ] } ] }
      ] }
  ] })";

// Each test gets a fresh folder of small scenes and a world that reads them. Tests either load the
// title with its real buttons or load an empty scene and build their objects with obj().
struct Shell : ::testing::Test {
    testing_support::TempDir dir;
    std::unique_ptr<testing_support::World> world;

    // The statics and the scene files have to be in place before the world is made, since it is
    // given the folder and may read it from then on.
    void SetUp() override {
        // Statics such as GameIsPaused outlive a world. Left over from an earlier test, a true
        // flag would make "Menu" resume instead of pause.
        game::resetSharedStatics();
        seen.clear();
        write("MainTitle_Hospital", kTitle);
        for (const char* name : {"Main", "Memoirs"})
            write(name, std::string("{\"scene\": \"") + name + "\", \"objects\": []}");
        // The order matters: PlayGame goes to the entry after the current scene, so the title
        // leads to Main, and Memoirs, being last, leads nowhere.
        std::ofstream(fs::path(dir.path()) / "build.json")
            << R"({"scenes": ["MainTitle_Hospital", "Main", "Memoirs"]})";
        world = std::make_unique<testing_support::World>(
            testing_support::WorldOptions{dir.path(), registerAll, ""});
    }
    // The world goes first, so that anything its components write to the statics while being
    // destroyed is cleared as well.
    void TearDown() override {
        world.reset();
        game::resetSharedStatics();
    }
    // The file's stem is the name by which world->load and the build list know the scene.
    void write(const std::string& name, const std::string& text) {
        std::ofstream(fs::path(dir.path()) / (name + ".json")) << text;
    }
    engine::Engine& engine() { return world->engine(); }
    float timeScale() { return engine().time().timeScale(); }
    // Creates the object in the current scene, so a scene must be loaded first. With `active`
    // false, components added afterwards do not wake until setActive(true), which leaves time to
    // set their fields.
    GameObject& obj(const std::string& name, bool active = true) {
        GameObject& o = world->scene().createObject(name);
        o.setActive(active);
        return o;
    }
    void frames(int n) { world->frames(n); }
    void tap(const char* button) {
        world->input().tapButton(button);
        frames(1);
    }
    void tapKey(engine::Key k) {
        world->input().tapKey(k);
        frames(1);
    }
    // Runs the operation by its registered name, the way a button's onClick entry names it, so a
    // misspelt or unregistered operation fails the test here.
    void call(engine::Component& c, const char* op) {
        ASSERT_TRUE(world->runtime().registry().invoke(c, op)) << op;
    }
};

// --- registration ---

// Scene files, buttons and the inspector reach each menu by these names: every per-object field in the
// order the class declares it (statics such as GameIsPaused are shared, not fields), and its operations.
TEST_F(Shell, EachMenuDeclaresItsFieldsInOrderAndItsOperations) {
    using Names = std::vector<std::string>;
    // Expected names per type, written out in declaration order. An empty list states that the
    // type has none.
    const struct {
        const char* type;
        Names fields, ops;
    } rows[] = {
        {"NewMainMenu", {"Panel1"}, {"PlayGame", "Chapter", "QuitGame"}},
        {"PauseMenu2", {"pauseMenuUI"}, {"Resume", "LoadMenu", "QuitGame"}},
        {"PauseGame", {"canvas", "Player"}, {"Pause"}},
        {"PlayPause", {"s", "t"}, {"Resume"}},
        {"EseGame", {"windowWidth", "windowHight", "windowRect", "windowSwitch", "alpha"}, {"QuitWindow"}},
        {"application", {}, {}},
        {"theStater", {"starter"}, {}},
    };
    const engine::Registry& reg = world->runtime().registry();
    for (const auto& r : rows) {
        const engine::TypeInfo* t = reg.find(r.type);
        ASSERT_NE(t, nullptr) << r.type;
        Names fields, ops;
        for (const auto& f : t->fields) fields.push_back(f.name);
        for (const auto& o : t->ops) ops.push_back(o.name);
        // Whole lists are compared, so a missing, an extra or a reordered name each fails, with
        // the type's name in the message.
        EXPECT_EQ(fields, r.fields) << r.type;
        EXPECT_EQ(ops, r.ops) << r.type;
    }
    // Defaults as a fresh component reads them back.
    auto quit = reg.make("EseGame");
    const engine::TypeInfo* q = reg.find("EseGame");
    // The component comes straight from the registry and sits on no object, so these are the
    // values a scene file leaves in place when it does not mention the field.
    EXPECT_EQ(q->field("windowWidth")->get(*quit).describe(), "400");
    EXPECT_EQ(q->field("windowHight")->get(*quit).describe(), "150");
    EXPECT_EQ(q->field("windowSwitch")->get(*quit).describe(), "0");
    EXPECT_EQ(q->field("alpha")->get(*quit).describe(), "0");
    auto toggle = reg.make("PlayPause");
    EXPECT_EQ(reg.find("PlayPause")->field("s")->get(*toggle).describe(), "false");
}

// --- title menu ---

TEST_F(Shell, PlayLoadsTheSceneAfterTheTitleAndShowsThePanelForTheRestOfTheFrame) {
    ASSERT_TRUE(world->load("MainTitle_Hospital"));
    frames(1);
    // One frame has run, so there is one record. It also shows that the panel, active in the scene
    // file, was hidden before the first repaint.
    EXPECT_EQ(seen, (std::vector<std::string>{"MainTitle_Hospital:hidden"}));  // hidden at start
    world->input().click("play");
    frames(1);
    // Within this one frame the click is handled, the panel appears, the repaint records it, and
    // then the scene is switched. Switching at once would leave no ":shown" record.
    EXPECT_EQ(seen.back(), "MainTitle_Hospital:shown");  // the switch comes at the end of the frame
    EXPECT_EQ(world->scene().name(), "Main");
}

TEST_F(Shell, ChapterShowsThePanelAndLoadsMemoirs) {
    ASSERT_TRUE(world->load("MainTitle_Hospital"));
    frames(1);
    world->input().click("chapters");
    frames(1);
    EXPECT_EQ(world->scene().name(), "Memoirs");
    // Two frames, two records: Memoirs is an empty scene without a watcher, so nothing is added
    // after the switch.
    EXPECT_EQ(seen, (std::vector<std::string>{"MainTitle_Hospital:hidden", "MainTitle_Hospital:shown"}));
}

TEST_F(Shell, QuitLogsQuitAndEndsTheApplication) {
    ASSERT_TRUE(world->load("MainTitle_Hospital"));
    frames(1);
    world->input().click("quit");
    frames(1);
    EXPECT_TRUE(world->logged("Quit"));
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(Shell, PlayFromTheLastSceneOfTheBuildLogsAndStays) {
    ASSERT_TRUE(world->load("Memoirs"));
    GameObject& panel = obj("Loading");
    auto& menu = obj("Menu").addComponent<game::NewMainMenu>();
    // Set before the first frame, because the menu hides its panel when it starts.
    menu.Panel1 = &panel;
    frames(1);
    call(menu, "PlayGame");
    frames(1);
    EXPECT_EQ(world->scene().name(), "Memoirs");
    // At least one error line is asked for, so the test does not depend on how many the failed
    // load writes.
    EXPECT_GE(world->errors(), 1);
}

// --- pause three ways ---

struct Pause : Shell {
    // Adds to the empty Main scene a PauseMenu2 with its hidden panel and a Ticker to show whether
    // game time runs. The other pause components are added by the tests that need them.
    GameObject* panel = nullptr;
    game::PauseMenu2* menu2 = nullptr;
    Ticker* ticker = nullptr;
    void SetUp() override {
        Shell::SetUp();
        ASSERT_TRUE(world->load("Main"));
        panel = &obj("PauseMenuUI", false);
        menu2 = &obj("PauseMenu").addComponent<game::PauseMenu2>();
        menu2->pauseMenuUI = panel;
        ticker = &obj("Ticker").addComponent<Ticker>();
        // Lets the components start, the Ticker's routine among them, before a test presses
        // anything.
        frames(1);
    }
};

TEST_F(Pause, HoldingMenuPausesOnceAndOnlyResumeResumes) {
    world->input().setButton("Menu", true);
    frames(1);
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_TRUE(panel->activeSelf());
    // Taken after the pausing frame, so that frame's own update is not counted among the 60 that
    // follow.
    const int ticks = ticker->ticks, updates = ticker->updates;
    frames(30);  // still held
    world->input().setButton("Menu", false);
    frames(30);  // released
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(ticker->ticks, ticks);                    // time-scaled waits stand still
    EXPECT_EQ(ticker->updates, updates + 60);           // per-frame handlers keep running
    // The menu sees the button held on 31 frames in a row, yet the trace has a single change of
    // scale.
    EXPECT_EQ(world->events("time.scale").size(), 1u);  // one change for the whole hold
    tap("Menu");                                        // pressing again pauses again: it is not a toggle
    EXPECT_EQ(timeScale(), 0.f);
    call(*menu2, "Resume");
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_FALSE(panel->activeSelf());
    world->seconds(0.5);
    // Half a second holds five waits of 0.1 s; asking for four leaves room for waits that end a
    // frame late.
    EXPECT_GE(ticker->ticks, ticks + 4);
}

TEST_F(Pause, LoadMenuFromAPausedGameGoesToTheTitleAtNormalSpeed) {
    tap("Menu");
    ASSERT_EQ(timeScale(), 0.f);
    call(*menu2, "LoadMenu");
    // Checked before any frame runs: the speed is restored by the operation itself, not by the
    // scene switch that follows. The time scale belongs to the engine, so a 0 left here would
    // carry over to the title.
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_TRUE(world->logged("Loading menu..."));
    frames(1);
    EXPECT_EQ(world->scene().name(), "MainTitle_Hospital");
    EXPECT_EQ(timeScale(), 1.f);
}

TEST_F(Pause, QuitGameLogsAndQuits) {
    // Called without pausing first: quitting does not depend on the game being stopped.
    call(*menu2, "QuitGame");
    EXPECT_TRUE(world->logged("Quitting game..."));
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(Pause, GameIsPausedMakesMenuResume) {
    // Nothing sets the flag in the game; set by hand, held "Menu" resumes instead.
    tap("Menu");
    ASSERT_EQ(timeScale(), 0.f);
    // The flag is still false after the first pause, as that pause does not set it. The fixture's
    // teardown clears it again for the next test.
    game::PauseMenu2::GameIsPaused = true;
    tap("Menu");
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_FALSE(panel->activeSelf());
}

TEST_F(Pause, EscapeTogglesCanvasTimeAndTheController) {
    GameObject& canvas = obj("PauseCanvas", false);
    GameObject& player = obj("Player");
    player.setTag("Player");
    // High up with nothing below it, so the player falls whenever the controller and time are
    // running. That makes its height a sign of whether the game is paused.
    player.transform().setPosition({0, 20, 0});
    auto& cc = player.addComponent<engine::CharacterController>();
    cc.setRadius(0.4f);
    cc.setHeight(1.8f);
    GameObject& cam = obj("FirstPersonCharacter");
    cam.transform().setParent(&player.transform(), false);
    auto& fpc = player.addComponent<game::FirstPersonController>();
    fpc.m_RunSpeed = 5;
    fpc.m_GravityMultiplier = 1;
    auto& pg = obj("Pauser").addComponent<game::PauseGame>();
    pg.canvas = &canvas;
    pg.Player = &player;
    // Lets the components start and the fall begin before the first Escape.
    frames(1);

    tapKey(engine::Key::Escape);
    EXPECT_TRUE(canvas.activeSelf());
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_FALSE(fpc.enabled());
    // Read after the pausing frame, so the exact comparison below covers only frames in which the
    // game was stopped.
    const Vec3 p = player.transform().position();
    // A swipe that would turn the view if the controller were still reading it; `rotation` staying
    // at 0 shows that it is not.
    world->input().addTouchpad("Touchpad", {1, 0});
    frames(10);
    EXPECT_EQ(player.transform().position(), p);  // frozen: no physics, no look
    EXPECT_EQ(fpc.rotation, 0.f);

    tapKey(engine::Key::Escape);
    EXPECT_FALSE(canvas.activeSelf());
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_TRUE(fpc.enabled());
    frames(5);
    EXPECT_LT(player.transform().position().y, p.y);  // falling again

    // Something else hid the canvas while paused: the next Escape pauses again from its state.
    tapKey(engine::Key::Escape);
    canvas.setActive(false);
    // Here the canvas is hidden while time still stands at 0. The choice follows the canvas:
    // hidden means pause, so this press shows it again and keeps time stopped. A toggle with a
    // flag of its own would have resumed.
    tapKey(engine::Key::Escape);
    EXPECT_TRUE(canvas.activeSelf());
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_FALSE(fpc.enabled());
}

TEST_F(Pause, EscapeWithoutAControllerStillTogglesCanvasAndTimeThenLogs) {
    GameObject& canvas = obj("PauseCanvas", false);
    GameObject& notPlayer = obj("Player");
    auto& pg = obj("Pauser").addComponent<game::PauseGame>();
    pg.canvas = &canvas;
    // This object has no FirstPersonController. The canvas and the time scale are still changed,
    // which shows that they are handled before the missing controller is reported.
    pg.Player = &notPlayer;
    frames(1);
    tapKey(engine::Key::Escape);
    EXPECT_TRUE(canvas.activeSelf());
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_GE(world->errors(), 1);
}

TEST_F(Pause, PlayPauseAlternatesAfterAFirstPressThatOnlyConfirmsRunning) {
    GameObject& t = obj("PausedIndicator");
    obj("Toggle").addComponent<game::PlayPause>().t = &t;
    frames(1);
    EXPECT_FALSE(t.activeSelf());  // hidden at start
    // The state expected after each press. Time already runs before the first one, so that press
    // changes nothing visible, and the second is the first to pause.
    const struct {
        float scale;
        bool shown;
    } presses[] = {{1, false}, {0, true}, {1, false}, {0, true}, {1, false}};
    int n = 0;
    for (auto& p : presses) {
        tap("PlayPause");
        ++n;
        EXPECT_EQ(timeScale(), p.scale) << "press " << n;
        EXPECT_EQ(t.activeSelf(), p.shown) << "press " << n;
        frames(3);  // holding nothing: no change between presses
        // Three frames without a press must leave the state alone; a component that toggled on
        // every frame would have flipped it.
        EXPECT_EQ(timeScale(), p.scale) << "press " << n;
    }
}

TEST_F(Pause, TheMechanismsAreIndependent) {
    GameObject& t = obj("PausedIndicator");
    auto& pp = obj("Toggle").addComponent<game::PlayPause>();
    pp.t = &t;
    frames(1);
    tap("Menu");  // paused by the menu button
    ASSERT_EQ(timeScale(), 0.f);
    // PlayPause keeps its own state and does not look at the time scale, so its first press starts
    // time again even though another menu stopped it.
    tap("PlayPause");  // the toggle's first press sets running, whatever the menu did
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_TRUE(panel->activeSelf());  // the pause panel is still up
    tap("Menu");
    // Works the other way round as well: the menu's second pause is lifted by the Resume of
    // PlayPause, which knows nothing of PauseMenu2.
    call(pp, "Resume");
    EXPECT_EQ(timeScale(), 1.f);
}

// --- quit window ---

TEST_F(Shell, QuitWindowOpensCentredWithTruncatedHalves) {
    // The expected corner is half of screen minus window on each axis, in whole numbers: (1920 -
    // 400) / 2 = 760 and (1080 - 150) / 2 = 465. A window larger than the screen gets a negative
    // corner, as (100 - 150) / 2 = -25.
    const struct {
        int w, h;
        int width, height;
        engine::ui::Rect rect;
    } rows[] = {
        {1920, 1080, 400, 150, {760, 465, 400, 150}},
        {1920, 1081, 400, 150, {760, 465, 400, 150}},  // 931 / 2 truncated
        {1921, 1080, 400, 150, {760, 465, 400, 150}},
        {1280, 720, 600, 200, {340, 260, 600, 200}},
        {399, 100, 400, 150, {0, -25, 400, 150}},  // -1 / 2 is 0, toward zero
    };
    ASSERT_TRUE(world->load("Main"));
    for (auto& r : rows) {
        // Comes before the window wakes, because the waking takes the size from the engine.
        engine().setScreenSize(r.w, r.h);
        // Inactive at first, so that the width and height below are set before the rectangle is
        // worked out from them.
        GameObject& o = obj("Quit", false);
        auto& q = o.addComponent<game::EseGame>();
        q.windowWidth = r.width;
        q.windowHight = r.height;
        o.setActive(true);  // wakes now: reads the screen here
        // No frame runs in this loop, so this is the rectangle from the waking itself and not one
        // centred anew while drawing.
        EXPECT_EQ(q.rect(), r.rect) << r.w << "x" << r.h;
        // The inspector reads the same rectangle as [x, y, width, height].
        const engine::Value shown = world->runtime().registry().find("EseGame")->field("windowRect")->get(q);
        // Checked as fatal, because the lines below index into the list.
        ASSERT_EQ(shown.items.size(), 4u);
        EXPECT_EQ(shown.items[1].n, r.rect.y);
        EXPECT_EQ(shown.items[3].n, r.rect.h);
    }
}

// One quit window on a 1920 x 1080 screen, woken but not yet shown. `q` and `gui` stay usable
// throughout, as these tests do not change the scene.
struct QuitWindow : Shell {
    game::EseGame* q = nullptr;
    engine::ui::Gui* gui = nullptr;
    void SetUp() override {
        Shell::SetUp();
        ASSERT_TRUE(world->load("Main"));
        engine().setScreenSize(1920, 1080);
        GameObject& o = obj("QuitWindow", false);
        q = &o.addComponent<game::EseGame>();
        // Wakes the window only now, with the screen size already set, so it starts at {760, 465,
        // 400, 150}.
        o.setActive(true);
        frames(1);
        gui = engine().service<engine::ui::Gui>();
        ASSERT_NE(gui, nullptr);
    }
    // Searches the commands of the latest frame for a text that matches exactly. One text can be
    // split into several runs, so they are joined before comparing.
    bool drawn(const std::string& text) const {
        for (auto& c : gui->drawList()) {
            if (c.kind != engine::ui::DrawCommand::Kind::Text) continue;
            std::string all;
            for (auto& run : c.runs) all += run.text;
            if (all == text) return true;
        }
        return false;
    }
    // A finger down on the middle of `r` for a frame, then lifted.
    void fingerOn(const engine::ui::Rect& r) {
        using P = engine::Touch::Phase;
        // The point is the same for both phases, so the touch counts as a tap on the control and
        // not as a drag.
        const engine::Vec2 at{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
        // Both phases carry the finger id 1, which ties the lift to the press. A frame runs after
        // each, so the GUI sees them one after the other.
        world->input().setTouches({{1, at, {0, 0}, P::Began}});
        frames(1);
        world->input().setTouches({{1, at, {0, 0}, P::Ended}});
        frames(1);
    }
};

TEST_F(QuitWindow, EscapeOpensItFadingInAndCancelHidesIt) {
    EXPECT_EQ(q->shown(), 0);
    EXPECT_FALSE(drawn("Quit Window"));
    tapKey(engine::Key::Escape);
    EXPECT_EQ(q->shown(), 1);
    EXPECT_TRUE(drawn("Quit Window"));
    EXPECT_TRUE(drawn("Are you sure you want to quit game ?"));
    // Two GUI passes a frame, each adding the frame time: 2/60 after the first frame.
    EXPECT_NEAR(q->fade(), 2.f / 60.f, 1e-5);
    // Fifteen frames shown by now, at two passes of 1/60 s each: 30/60, half opaque.
    frames(14);
    EXPECT_NEAR(q->fade(), 30.f / 60.f, 1e-4);
    // At 2/60 a frame the fade needs 30 frames to reach 1, and 35 have run by now.
    frames(20);
    EXPECT_GE(q->fade(), 1.f);
    // Kept as read rather than taken to be exactly 1, since the last step may go slightly over.
    const float full = q->fade();
    frames(5);
    EXPECT_EQ(q->fade(), full);  // stops rising once opaque

    world->input().click("Cancel");
    frames(1);
    EXPECT_EQ(q->shown(), 0);
    // The drawing is checked after a further frame, one that ran from start to end with the window
    // hidden.
    frames(1);
    EXPECT_FALSE(drawn("Quit Window"));
    EXPECT_FALSE(engine().quitRequested());

    tapKey(engine::Key::Escape);  // shown again, from transparent
    EXPECT_EQ(q->shown(), 1);
    EXPECT_NEAR(q->fade(), 2.f / 60.f, 1e-5);
}

TEST_F(QuitWindow, EscapeWhileShownRestartsTheFade) {
    tapKey(engine::Key::Escape);
    frames(10);
    // Eleven frames give 22/60, about 0.37, so the fall back to 2/60 cannot be mistaken for a fade
    // that simply went on.
    ASSERT_GT(q->fade(), 0.3f);
    tapKey(engine::Key::Escape);
    EXPECT_EQ(q->shown(), 1);
    EXPECT_NEAR(q->fade(), 2.f / 60.f, 1e-5);
}

TEST_F(QuitWindow, ItDoesNotStopTimeAndQuitEndsTheApplication) {
    tapKey(engine::Key::Escape);
    // Opening this window leaves the game running, unlike the pause menus; whoever needs time
    // stopped has to do it elsewhere.
    EXPECT_EQ(timeScale(), 1.f);
    world->input().click("Quit");
    frames(1);
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(QuitWindow, DraggedWindowStaysWhereItWasDropped) {
    tapKey(engine::Key::Escape);
    const engine::ui::Rect r0 = q->rect();
    // Grab a free point of the window (below the label, beside the buttons) and drag it.
    const engine::Vec2 grab{r0.x + 20, r0.y + 90};
    world->input().setMousePosition(grab);
    world->input().setMouseButton(0, true);
    // The press needs a frame of its own before the pointer moves, so the GUI takes hold of the
    // window at the grab point and measures the drag from there.
    frames(1);
    world->input().setMousePosition(grab + engine::Vec2(-100, 50));
    frames(1);
    world->input().setMouseButton(0, false);
    frames(1);
    // Further frames on an unchanged screen must not centre the window again; that happens only
    // when the screen's size changes.
    frames(5);
    // From {760, 465} the drag of (-100, 50) leads to {660, 515}, with the size unchanged.
    EXPECT_EQ(q->rect(), (engine::ui::Rect{r0.x - 100, r0.y + 50, r0.w, r0.h}));
    EXPECT_EQ(q->shown(), 1);
}

TEST_F(QuitWindow, ScreenOfAnotherSizeCentresItAgainAndAFingerTakesItsButtons) {
    tapKey(engine::Key::Escape);
    ASSERT_EQ(q->rect(), (engine::ui::Rect{760, 465, 400, 150}));
    // Turned or resized: centred for the screen it is drawn on, not left where the old one had it.
    engine().setScreenSize(2400, 1080);
    // The width of the new screen alone moves the window: (2400 - 400) / 2 = 1000, while the
    // height and so the 465 stay.
    engine().setSafeArea({110, 0, 2290, 1080, 405});
    frames(1);
    EXPECT_EQ(q->rect(), (engine::ui::Rect{1000, 465, 400, 150}));
    // On a dense phone its buttons are 9 mm tall at least, and a finger on Cancel's middle closes it.
    engine().setScreenSize(1280, 720);
    engine().setSafeArea({0, 0, 1280, 720, 312});
    frames(1);
    const auto& laid = gui->laidOut();
    // The window itself comes first, then Quit, then Cancel; the indices below depend on this
    // order.
    ASSERT_EQ(laid.controls.size(), 3u);
    // The last value of the safe area is the screen's density in dots per inch. At 312 a
    // millimetre is about 12.3 pixels, so 9 mm asks for buttons of at least about 111 pixels.
    const float mm = 312 / 25.4f;
    for (std::size_t b : {1u, 2u}) EXPECT_GE(laid.controls[b].rect.h, 9 * mm);
    // A copy, because `laid` refers to the GUI's own layout, which the frames inside fingerOn lay
    // out anew.
    const engine::ui::Rect cancel = laid.controls[2].rect;
    fingerOn(cancel);
    EXPECT_EQ(q->shown(), 0);
    EXPECT_FALSE(engine().quitRequested());
}

TEST_F(QuitWindow, AtTheLargestTextSizeItGrowsWithItsTextAndAFingerStillTakesItsButtons) {
    tapKey(engine::Key::Escape);
    // A reference to the GUI's live layout: after each later frame it shows the new one, without
    // being fetched again.
    const auto& laid = gui->laidOut();
    ASSERT_EQ(laid.texts.size(), 4u) << "the title, the question, Quit, Cancel";
    // Copied out as plain numbers before the setting changes, to serve as the base for the
    // comparison at the larger size.
    const float questionPx = laid.texts[1].px, questionHeight = laid.texts[1].box.h;
    // The upper limit comes from the setting's own description, so the test follows if that limit
    // is moved.
    const float k = engine::settingInfo("captionSize")->max;
    // Written to the preferences while the window is open; the next frame already lays it out
    // larger. The height of 188 then gives a top edge of (1080 - 188) / 2 = 446.
    engine::writeSetting(world->runtime().prefs(), "captionSize", k);
    frames(1);
    // As much taller as its text, centred again: 400 x 188 on the 1920 x 1080 screen.
    EXPECT_EQ(q->rect(), (engine::ui::Rect{760, 446, 400, 188}));
    ASSERT_EQ(laid.texts.size(), 4u);
    EXPECT_FLOAT_EQ(laid.texts[1].px, questionPx * k);
    // A question wrapped onto a second line would be about twice this height, so the one-pixel
    // tolerance also proves that it still fits the width.
    EXPECT_NEAR(laid.texts[1].box.h, questionHeight * k, 1.f) << "one line, as at the skin's size";
    const engine::ui::Rect window = laid.controls.at(0).rect;
    for (const auto& t : laid.texts) {
        SCOPED_TRACE(t.words);
        EXPECT_GE(t.box.x, window.x);
        EXPECT_LE(t.box.x + t.box.w, window.x + window.w);
        EXPECT_LE(t.box.y + t.box.h, window.y + window.h);
        // A negative index marks text that is not on a button, such as the title and the question;
        // otherwise it is the position of the button in `controls`.
        if (t.button < 0) continue;
        const engine::ui::Rect b = laid.controls.at(std::size_t(t.button)).rect;
        EXPECT_TRUE(t.box.x >= b.x && t.box.y >= b.y && t.box.x + t.box.w <= b.x + b.w &&
                    t.box.y + t.box.h <= b.y + b.h)
            << "on its button";
    }
    // Growing text pushes downwards, so the question's lower edge is held against the top of Quit.
    EXPECT_LE(laid.texts[1].box.y + laid.texts[1].box.h, laid.controls.at(1).rect.y) << "above the buttons";
    // A finger on Cancel's middle closes it.
    const engine::ui::Rect cancel = laid.controls.at(2).rect;
    fingerOn(cancel);
    EXPECT_EQ(q->shown(), 0);
    // Back at the skin's size it is as it was.
    engine::writeSetting(world->runtime().prefs(), "captionSize", 1.f);
    // Cancel has hidden the window, and it must be shown again to be laid out at the restored
    // size. This call does it without going through Escape.
    q->showAtOnce();
    frames(1);
    EXPECT_EQ(q->rect(), (engine::ui::Rect{760, 465, 400, 150}));
}

// --- frame rate and intro ---

TEST_F(Shell, ApplicationAsksForSixtyFramesPerSecond) {
    ASSERT_TRUE(world->load("Main"));
    // Set to another value first, so that the 60 read below can only come from the component.
    engine().mutableTime().targetFrameRate = 30;
    obj("App").addComponent<game::application>();
    frames(1);
    EXPECT_EQ(engine().time().targetFrameRate, 60);
}

TEST_F(Shell, IntroObjectShowsAndGoesAfterSevenGameSeconds) {
    ASSERT_TRUE(world->load("Main"));
    // Starts hidden, so finding it active after one frame shows that the intro component turned it
    // on.
    GameObject& card = obj("TitleCard", false);
    obj("Intro").addComponent<game::theStater>().starter = &card;
    frames(1);
    EXPECT_TRUE(card.activeSelf());
    // With the first frame this is about 6.92 s, just under seven; the 0.2 s below takes it to
    // about 7.12 s.
    world->seconds(6.9);
    ASSERT_NE(world->scene().find("TitleCard"), nullptr);
    world->seconds(0.2);
    // Looked up by name rather than through `card`, since the object behind that reference has
    // been destroyed.
    EXPECT_EQ(world->scene().find("TitleCard"), nullptr);
}

TEST_F(Shell, IntroObjectStaysWhileTimeStands) {
    ASSERT_TRUE(world->load("Main"));
    GameObject& card = obj("TitleCard", false);
    obj("Intro").addComponent<game::theStater>().starter = &card;
    frames(1);
    engine().setTimeScale(0);
    // More than the seven seconds, but stepped at time scale 0, so none of it counts towards the
    // wait.
    world->seconds(10);
    EXPECT_NE(world->scene().find("TitleCard"), nullptr);
    engine().setTimeScale(1);
    // The full seven seconds are still due after the standstill, less the one frame that ran
    // before it.
    world->seconds(7.1);
    EXPECT_EQ(world->scene().find("TitleCard"), nullptr);
}

}  // namespace
