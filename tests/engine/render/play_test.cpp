// `wardfive play` in a window (offscreen here): closing the window ends the loop cleanly and the
// preferences written during play are on disk afterwards; a screenshot is taken at its game time.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/core/scene.h"
#include "engine/play/play.h"
#include "engine/prefs/prefs.h"
#include "engine/render/display.h"
#include "support/world.h"

namespace {

// Writes a preference and closes the window (as the player clicking its close box) on frame `at`.
class CloseWindow : public engine::Behaviour {
public:
    int at = 3;
    int frames = 0;
    void update() override {
        if (++frames != at) return;
        engine().service<engine::Prefs>()->setInt("closedAt", frames);
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    static void describe(engine::Describe& d) { d.field("at", &CloseWindow::at); }
};

// Closes the window once 1.2 s of wall-clock time have passed since its first frame.
class CloseLater : public engine::Behaviour {
public:
    void update() override {
        const auto now = std::chrono::steady_clock::now();
        if (!started) start0 = now, started = true;
        if (done || now - start0 < std::chrono::milliseconds(1200)) return;
        done = true;
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }
    std::chrono::steady_clock::time_point start0;
    bool started = false, done = false;
};

struct Play : ::testing::Test {
    testing_support::TempDir dir;
    std::unique_ptr<testing_support::World> world;
    void SetUp() override {
        std::ofstream(dir.path() + "/build.json") << R"({"scenes": ["room"]})";
        std::ofstream(dir.path() + "/room.json") << R"({"scene": "room", "objects": [
            {"name": "Box", "position": [0, 0, 4], "components": [{"type": "MeshRenderer"}]},
            {"name": "Camera", "components": [{"type": "Camera"}]},
            {"name": "Closer", "components": [{"type": "CloseWindow", "at": 3}]}]})";
        world = std::make_unique<testing_support::World>(
            testing_support::WorldOptions{.scenesDir = dir.path(), .registerTypes = [](engine::Registry& r) {
                                              r.add<CloseWindow>("CloseWindow");
                                              r.add<CloseLater>("CloseLater");
                                          }});
    }
    engine::PlayOptions options(const std::string& shot, double at) {
        engine::PlayOptions o;
        o.display.width = 160;
        o.display.height = 90;
        o.screenshot = shot;
        o.screenshotAt = at;
        return o;
    }
};

TEST_F(Play, ClosingTheWindowQuitsAndSavesThePreferences) {
    // A screenshot far in the future keeps the window open (offscreen) until it is closed.
    const std::string shot = dir.path() + "/never.png";
    EXPECT_EQ(engine::play(world->runtime(), options(shot, 100)), 0);
    EXPECT_FALSE(std::filesystem::exists(shot)) << "closed long before the screenshot's time";
    engine::Prefs saved(world->prefsDir());
    EXPECT_EQ(saved.getInt("closedAt", -1), 3);
}

TEST_F(Play, ScreenshotIsTakenAtItsTimeAndEndsThePlay) {
    const std::string shot = dir.path() + "/shot.png";
    EXPECT_EQ(engine::play(world->runtime(), options(shot, 1.0 / 60)), 0);
    ASSERT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(world->logged("after 1 frames"));
    // An unwritable file is an error, not a crash.
    EXPECT_EQ(engine::play(world->runtime(), options(dir.path() + "/no/such/dir/x.png", 0)), 1);
    EXPECT_TRUE(world->logged("Cannot write the screenshot"));
}

// --stats: once a second the log gets the frame figures (and the overlay shows them).
TEST_F(Play, StatsAreLoggedOnceASecond) {
    std::ofstream(dir.path() + "/room.json") << R"({"scene": "room", "objects": [
        {"name": "Box", "position": [0, 0, 4], "components": [{"type": "MeshRenderer"}]},
        {"name": "Camera", "components": [{"type": "Camera"}]},
        {"name": "Closer", "components": [{"type": "CloseLater"}]}]})";
    // A screenshot far in the future keeps the offscreen window open until it is closed.
    engine::PlayOptions o = options(dir.path() + "/never.png", 100);
    o.stats = true;
    EXPECT_EQ(engine::play(world->runtime(), o), 0);
    int lines = 0;
    for (const auto& [level, text] : world->logs())
        if (text.rfind("Frame stats: CPU ", 0) == 0) {
            ++lines;
            EXPECT_NE(text.find(" draw calls, "), std::string::npos) << text;
            EXPECT_NE(text.find(" triangles, "), std::string::npos) << text;
        }
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 2) << "about 1.2 s of play";
}

}  // namespace
