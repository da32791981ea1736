// The game on a phone's lifecycle, driven by SDL's own events on the offscreen window: going to the
// background (or losing the focus on the desktop) stops time and writes the preferences before the event
// returns, so a kill right after it keeps the saved position; coming back shows the pause menu; the back
// key opens the pause menu, then the quit window, then closes it; a low-memory warning is logged.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/prefs/prefs.h"
#include "engine/render/display.h"
#include "engine/runtime/runtime.h"
#include "game/common/shared_statics.h"
#include "game/register.h"
#include "game/shell/menus.h"
#include "game/shell/quit_window.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;
using engine::AppEvent;

const char* kWard = R"({ "scene": "Ward",
  "objects": [
    { "id": "menu", "name": "Menu", "components": [ { "type": "PauseMenu2", "fields": { "pauseMenuUI": "@pause" } } ] },
    { "id": "pause", "name": "PausePanel", "active": false },
    { "id": "quit", "name": "Quit", "components": [ { "type": "EseGame" } ] },
    { "id": "body", "name": "Body", "components": [ { "type": "saveload" } ] },
    { "id": "settings", "name": "Settings", "components": [ { "type": "SettingsPanel", "fields": { "panel": "@settingsBody" } } ] },
    { "id": "settingsBody", "name": "SettingsBody", "active": false }
  ] })";
// The title: a quit window and no pause menu.
const char* kTitle = R"({ "scene": "Title",
  "objects": [ { "id": "quit", "name": "Quit", "components": [ { "type": "EseGame" } ] },
    { "id": "settings", "name": "Settings", "components": [ { "type": "SettingsPanel", "fields": { "panel": "@settingsBody" } } ] },
    { "id": "settingsBody", "name": "SettingsBody", "active": false } ] })";

struct Lifecycle : ::testing::Test {
    testing_support::TempDir scenes, prefs;
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::render::Display> display;

    void SetUp() override {
        game::resetSharedStatics();
        std::ofstream(scenes.path() + "/Ward.json") << kWard;
        std::ofstream(scenes.path() + "/Title.json") << kTitle;
        std::ofstream(scenes.path() + "/build.json") << R"({"scenes": ["Title", "Ward"]})";
    }
    void TearDown() override {
        display.reset();
        rt.reset();
        game::resetSharedStatics();
    }
    std::string tracePath() const { return prefs.path() + "/t.jsonl"; }
    void open(const std::string& scene) {
        engine::RuntimeOptions o;
        o.scenesDir = scenes.path();
        o.prefsDir = prefs.path();
        o.dataDir = prefs.path();
        o.tracePath = tracePath();
        o.registerTypes = game::registerGameTypes;
        o.headless = false;
        rt = std::make_unique<engine::Runtime>(o);
        std::string err;
        display = engine::render::Display::open(rt->engine(),
                                                {.width = 320, .height = 180, .offscreen = true}, &err);
        ASSERT_TRUE(display) << err;
        ASSERT_TRUE(rt->start(scene));
    }
    // Frames as the window loop runs them: events, the frame, the picture.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            display->pollEvents();
            rt->frame(1.f / 60.f);
            display->present();
        }
    }
    engine::Engine& engine() { return rt->engine(); }
    engine::GameObject& obj(const char* id) { return *engine().activeScene()->findByFileId(id); }
    bool pauseShown() { return obj("pause").activeSelf(); }
    float timeScale() { return engine().time().timeScale(); }
    game::EseGame& quitWindow() { return *obj("quit").getComponent<game::EseGame>(); }
    std::vector<std::string> traceLines() const {
        std::ifstream in(tracePath());
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
    // The schedule writes changed preferences at most once a second: a move, a frame (its save), then
    // the move to `p` and a frame leave `p` unsaved for most of a second.
    void moveRightAfterAScheduledSave(engine::Vec3 p) {
        frames(70);
        obj("body").transform().setPosition(p + engine::Vec3(1, 0, 0));
        frames(1);
        obj("body").transform().setPosition(p);
        frames(1);
    }
    float savedX() const { return engine::Prefs(prefs.path()).getFloat("MyPositionX", -1); }
};

void pushApp(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    ASSERT_GE(SDL_PushEvent(&e), 0) << SDL_GetError();
}
void pushFocus(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    ASSERT_GE(SDL_PushEvent(&e), 0) << SDL_GetError();
}
void pushBackKey() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    e.key.keysym.sym = SDLK_AC_BACK;
    ASSERT_GE(SDL_PushEvent(&e), 0) << SDL_GetError();
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    ASSERT_GE(SDL_PushEvent(&e), 0) << SDL_GetError();
}

// The index of the first line holding `a`, or -1.
int lineOf(const std::vector<std::string>& lines, const std::string& a) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(a) != std::string::npos) return static_cast<int>(i);
    return -1;
}

TEST_F(Lifecycle, LeavingStopsTimeAndSavesAtOnceAndComingBackShowsThePauseMenu) {
    struct Way {
        const char* name;
        std::function<void()> leave, back;
    };
    const std::vector<Way> ways{
        {"phone", [] { pushApp(SDL_APP_WILLENTERBACKGROUND); }, [] { pushApp(SDL_APP_DIDENTERFOREGROUND); }},
        {"desktop focus", [] { pushFocus(SDL_WINDOWEVENT_FOCUS_LOST); },
         [] { pushFocus(SDL_WINDOWEVENT_FOCUS_GAINED); }},
    };
    float x = 4.5f;
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        x += 1;
        open("Ward");
        moveRightAfterAScheduledSave({x, 0, -2});
        ASSERT_NE(savedX(), x) << "the schedule has not written the new position yet";
        ASSERT_FALSE(pauseShown());

        w.leave();
        // Before the event was read from the queue, before any frame: the trace and the file have it.
        auto lines = traceLines();
        const int bg = lineOf(lines, R"("ev":"app","event":"background")");
        ASSERT_GE(bg, 0);
        EXPECT_GT(lineOf(std::vector<std::string>(lines.begin() + bg, lines.end()), R"("ev":"prefs.write")"),
                  0);
        EXPECT_EQ(savedX(), x);
        EXPECT_EQ(timeScale(), 0.f);
        // Leaving twice (a phone also loses the focus) is one departure.
        pushFocus(SDL_WINDOWEVENT_FOCUS_LOST);
        frames(3);
        EXPECT_FALSE(pauseShown());
        EXPECT_EQ(timeScale(), 0.f);

        w.back();
        frames(1);
        EXPECT_TRUE(pauseShown()) << "coming back shows the pause menu";
        EXPECT_EQ(timeScale(), 0.f) << "and the game waits on it";
        pushFocus(SDL_WINDOWEVENT_FOCUS_GAINED);
        frames(1);
        ASSERT_TRUE(rt->registry().invoke(*obj("menu").getComponent<game::PauseMenu2>(), "Resume"));
        EXPECT_EQ(timeScale(), 1.f);
        rt->shutdown();
        lines = traceLines();
        int departures = 0, returns = 0;
        for (auto& l : lines) {
            departures += l.find(R"("event":"background")") != std::string::npos;
            returns += l.find(R"("event":"foreground")") != std::string::npos;
        }
        EXPECT_EQ(departures, 1);
        EXPECT_EQ(returns, 1);
        EXPECT_EQ(lineOf(lines, R"("level":"error")"), -1);
        display.reset();
        rt.reset();
    }
}

TEST_F(Lifecycle, TheBackKeyOpensThePauseMenuThenTheQuitWindowThenClosesIt) {
    open("Ward");
    frames(2);
    pushBackKey();
    frames(1);
    EXPECT_TRUE(pauseShown());
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_EQ(quitWindow().shown(), 0);
    pushBackKey();
    frames(1);
    EXPECT_EQ(quitWindow().shown(), 1);
    EXPECT_EQ(quitWindow().fade(), 1.f) << "shown at once: with time stopped a fade would never show it";
    EXPECT_TRUE(pauseShown());
    pushBackKey();
    frames(1);
    EXPECT_EQ(quitWindow().shown(), 0) << "back on the quit window closes it, as Cancel";
    EXPECT_TRUE(pauseShown());
    EXPECT_FALSE(engine().quitRequested());
}

TEST_F(Lifecycle, WithoutAPauseMenuTheBackKeyTogglesTheQuitWindow) {
    open("Title");
    frames(2);
    pushBackKey();
    frames(1);
    EXPECT_EQ(quitWindow().shown(), 1);
    EXPECT_EQ(timeScale(), 1.f);
    pushBackKey();
    frames(1);
    EXPECT_EQ(quitWindow().shown(), 0);
}

TEST_F(Lifecycle, TheBackKeyClosesAnOpenSettingsPanelFirst) {
    struct Case {
        const char* scene;
        bool paused;  // the panel opened from the pause menu
    };
    for (Case c : {Case{"Ward", true}, Case{"Title", false}}) {
        SCOPED_TRACE(c.scene);
        open(c.scene);
        frames(2);
        if (c.paused) {
            pushBackKey();
            frames(1);
            ASSERT_TRUE(pauseShown());
        }
        obj("settingsBody").setActive(true);
        pushBackKey();
        frames(1);
        EXPECT_FALSE(obj("settingsBody").activeSelf()) << "back leaves the settings";
        EXPECT_EQ(quitWindow().shown(), 0) << "and goes no further";
        if (c.paused) {
            EXPECT_TRUE(pauseShown()) << "the pause menu behind it stays";
        }
        pushBackKey();
        frames(1);
        EXPECT_EQ(quitWindow().shown(), 1) << "with the panel closed, back goes on as before";
        display.reset();
        rt.reset();
    }
}

TEST_F(Lifecycle, ALowMemoryWarningIsLoggedAndPlayGoesOn) {
    open("Ward");
    frames(2);
    pushApp(SDL_APP_LOWMEMORY);
    frames(3);
    EXPECT_EQ(timeScale(), 1.f);
    rt->shutdown();
    const auto lines = traceLines();
    EXPECT_GE(lineOf(lines, R"("event":"low_memory")"), 0);
    EXPECT_GE(lineOf(lines, R"("level":"warning","msg":"Low memory)"), 0);
    EXPECT_EQ(lineOf(lines, R"("level":"error")"), -1);
}

// The application killed right after the background event (as a phone may do): the next start finds
// the position of that moment.
TEST_F(Lifecycle, AKillRightAfterTheBackgroundEventKeepsTheSavedPosition) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        open("Ward");
        moveRightAfterAScheduledSave({-3.25f, 1, 7});
        if (savedX() == -3.25f) _exit(1);  // the schedule wrote it: this run would prove nothing
        pushApp(SDL_APP_WILLENTERBACKGROUND);
        raise(SIGKILL);
        _exit(1);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    open("Ward");
    frames(1);
    const engine::Vec3 p = obj("body").transform().position();
    EXPECT_FLOAT_EQ(p.x, -3.25f);
    EXPECT_FLOAT_EQ(p.y, 1);
    EXPECT_FLOAT_EQ(p.z, 7);
}

}  // namespace
