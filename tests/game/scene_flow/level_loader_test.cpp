// LevelLoader: the percentage text, the key E and zone conditions of LoadLevel, and a background load
// that shows the loading screen at once and ends in the next scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/ui/components.h"
#include "game/register.h"
#include "game/scene_flow/level_loader.h"
#include "support/world.h"

namespace {

// Seven significant digits are kept and trailing zeros dropped: 0.5 / 0.9 is 0.5555556 in single
// precision and reads 55.55556%, while 0.45 / 0.9 reads 50%.
TEST(LevelLoaderText, IsTheSinglePrecisionPercentageInTheGeneralFormat) {
    // (operation progress, text): the loader shows clamp(progress / 0.9) × 100.
    const std::pair<float, const char*> rows[] = {
        {0.f, "0%"},         {0.45f, "50%"}, {0.5f, "55.55556%"}, {0.9f, "100%"},    {1.f, "100%"},
        {0.1f, "11.11111%"}, {0.09f, "10%"}, {0.3f, "33.33334%"}, {0.0009f, "0.1%"}, {0.00009f, "0.01%"},
    };
    for (auto [op, text] : rows) {
        // The division is repeated here because formatProgress takes the finished fraction. The
        // clamp matters for the last step: 1 / 0.9 is about 1.11 and must still read 100%.
        const float progress = std::clamp(op / 0.9f, 0.f, 1.f);
        EXPECT_EQ(game::formatProgress(progress), text) << "operation progress " << op;
    }
    // Tiny values switch to the exponent form, as the general format does.
    EXPECT_EQ(game::formatProgress(1e-7f), "1E-05%");
}

// The pointers belong to the scene "loader" and must not be followed once the next scene has
// replaced it.
struct Loader : ::testing::Test {
    testing_support::World world{testing_support::WorldOptions{
        std::string(WF_SOURCE_DIR) + "/tests/game/scene_flow/fixtures", game::registerGameTypes, ""}};
    engine::Component* loader = nullptr;
    engine::GameObject* screen = nullptr;
    engine::ui::Slider* bar = nullptr;
    engine::ui::Text* percent = nullptr;
    engine::GameObject* player = nullptr;

    void SetUp() override {
        // An assertion rather than an expectation: the lookups below dereference their results and
        // need the scene.
        ASSERT_TRUE(world.load("loader"));
        loader = world.scene().find("LoaderDoor")->getComponent<game::LevelLoader>();
        screen = world.scene().findByFileId("screen");
        bar = world.scene().findByFileId("bar")->getComponent<engine::ui::Slider>();
        percent = world.scene().findByFileId("percent")->getComponent<engine::ui::Text>();
        player = world.scene().findByFileId("player");
        world.frames(1);
    }
    // Moves the player straight into the zone; the frame lets the loader notice the entry before
    // LoadLevel is called.
    void enter() {
        player->transform().setPosition({0, 1, 0});
        world.frames(1);
    }
    /// Calls LoadLevel as a button would, after a frame in which key E went down (or not).
    void loadLevel(int index, bool keyE) {
        if (keyE) world.input().tapKey(engine::Key::E);
        // The tap counts only in a stepped frame, so the frame comes before the call. LoadLevel
        // then runs between frames, and what it does at once can be checked before another frame
        // passes.
        world.frames(1);
        world.runtime().registry().invoke(*loader, "LoadLevel", engine::Value::number(index));
    }
};

TEST_F(Loader, DeclaresItsFieldsInOrderAndLoadLevelTakesABuildIndex) {
    const engine::TypeInfo* t = world.runtime().registry().find("LevelLoader");
    ASSERT_NE(t, nullptr);
    std::vector<std::string> fields;
    for (const auto& f : t->fields) fields.push_back(f.name);
    EXPECT_EQ(fields, (std::vector<std::string>{"loadingScreen", "slider", "progressText", "Door"}));
    // Must hold before the next line, which reads through the same pointer.
    ASSERT_NE(t->op("LoadLevel"), nullptr);
    EXPECT_EQ(t->op("LoadLevel")->argKind, "int");
}

// Each call lacks exactly one condition: the first has the key but not the zone, the second the
// zone but not the key.
TEST_F(Loader, DoesNothingWithoutKeyEOrOutsideTheZone) {
    loadLevel(1, true);  // outside
    enter();
    loadLevel(1, false);  // no key E this frame
    // Half a second of frames, so that a background load started by mistake would have time to
    // show.
    world.frames(30);
    EXPECT_EQ(world.scene().name(), "loader");
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_TRUE(world.events("scene.request").empty());
}

TEST_F(Loader, ShowsTheScreenAndTheFirstProgressAtOnceThenLoadsTheScene) {
    enter();
    loadLevel(1, true);
    EXPECT_TRUE(screen->activeSelf()) << "in the call's own frame";
    EXPECT_EQ(percent->text, "0%");
    EXPECT_FLOAT_EQ(bar->value(), 0.f);
    const auto& logs = world.logs();
    EXPECT_TRUE(std::any_of(logs.begin(), logs.end(), [](const auto& l) {
        return l.first == engine::LogLevel::Info && l.second.empty();
    })) << "the empty log line";
    std::vector<std::string> texts;
    // At most 120 frames, so a load that never ends fails the test instead of hanging it. The
    // scene name is checked before each read because percent goes away with its scene; the texts
    // are kept as copies.
    for (int i = 0; i < 120 && world.scene().name() == "loader"; ++i) {
        texts.push_back(percent->text);
        world.frames(1);
    }
    EXPECT_EQ(world.scene().name(), "next");
    for (const std::string& t : texts) EXPECT_EQ(t.back(), '%') << t;
}

TEST_F(Loader, ABuildIndexOutsideTheListIsLoggedTheScreenGoesAgainAndTheSceneStays) {
    enter();
    loadLevel(7, true);
    EXPECT_FALSE(screen->activeSelf()) << "taken down again at once";
    // The screen is already off when the call returns, so only the trace can tell that it was on
    // in between.
    EXPECT_TRUE(std::any_of(world.trace().begin(), world.trace().end(), [](const std::string& l) {
        return l.find("\"object.active\",\"name\":\"LoadingScreen\",\"active\":true") != std::string::npos;
    })) << "it was shown when the load began";
    world.frames(30);
    EXPECT_EQ(world.scene().name(), "loader");
    EXPECT_GE(world.errors(), 1);
    EXPECT_EQ(percent->text, "") << "a refused load shows no progress";
}

}  // namespace
