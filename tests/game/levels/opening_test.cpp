// The opening of the first level after Play: the waking never leaves the screen without a text to read
// for more than 3 s, and holding the action button skips it to the same end state as watching it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/input/touch_screen.h"
#include "engine/ui/components.h"
#include "game/story/sequence.h"
#include "levels_fixture.h"
#include "support/world.h"

namespace {

using testing_support::World;

World mainWorld() {
    return World(testing_support::WorldOptions{levels_fixture::scenesDir(), levels_fixture::newGame, ""});
}

// What the end of the waking leaves: every object on or off, where the player stands, the time scale,
// the overlays' opacity and the camera that draws.
struct EndState {
    std::map<std::string, bool> active;
    std::map<std::string, float> alpha;
    engine::Vec3 player{};
    float timeScale = 0;
    std::string camera;
};

EndState endState(World& w) {
    EndState s;
    for (const auto& o : w.scene().objects()) {
        const std::string key = o->fileId().empty() ? o->name() : o->fileId();
        s.active[key] = o->activeSelf();
        if (auto* img = o->getComponent<engine::ui::Image>()) s.alpha[key] = img->color().a;
    }
    s.player = w.scene().findByFileId("player")->transform().position();
    s.timeScale = w.engine().time().timeScale();
    for (const std::string& l : w.events("camera.view")) s.camera = l.substr(l.find("\"camera\":"));
    return s;
}

// Whether some text of the scene's canvas is up for the player to read.
bool textShown(World& w) {
    for (auto* t : w.scene().findComponents<engine::ui::Text>())
        if (t->gameObject().activeInHierarchy() && !t->text.empty() && t->color().a > 0.05f) return true;
    return false;
}

TEST(Opening, TheWakingNeverLeavesTheScreenWithNothingToReadForMoreThanThreeSeconds) {
    World w = mainWorld();
    ASSERT_TRUE(w.load("Main"));
    double longest = 0, since = 0;
    // Until play resumes at 41.5 s, and the last caption after it.
    while (w.time() < 48.0) {
        w.frames(1);
        since = textShown(w) ? w.time() : since;
        longest = std::max(longest, w.time() - since);
    }
    EXPECT_LE(longest, 3.0) << "seconds on end with no text up";
    EXPECT_FALSE(w.scene().findByFileId("skipHint")->activeSelf())
        << "the skip is offered until play resumes";
    EXPECT_EQ(w.errors(), 0);
}

TEST(Opening, HoldingTheActionButtonSkipsTheWakingToTheStateWatchingItEndsIn) {
    World watched = mainWorld();
    ASSERT_TRUE(watched.load("Main"));
    watched.seconds(50.0);
    const EndState end = endState(watched);
    ASSERT_TRUE(end.active.at("cam")) << "play resumed in the watched run";

    World skipped = mainWorld();
    ASSERT_TRUE(skipped.load("Main"));
    skipped.seconds(2.0);
    EXPECT_TRUE(skipped.scene().findByFileId("skipHint")->activeInHierarchy());
    // A tap is no skip, nor is a hold while the game is paused.
    skipped.input().setButton("E", true);
    skipped.seconds(0.5);
    skipped.input().setButton("E", false);
    skipped.seconds(0.7);
    skipped.engine().setTimeScale(0);
    skipped.input().setButton("E", true);
    skipped.seconds(2.0);
    skipped.input().setButton("E", false);
    skipped.engine().setTimeScale(1);
    skipped.frames(2);
    EXPECT_FALSE(skipped.scene().findByFileId("cam")->activeSelf()) << "still waking";
    EXPECT_TRUE(skipped.events("story.end").empty());

    const double held = skipped.time();
    skipped.input().setButton("E", true);
    while (!skipped.scene().findByFileId("cam")->activeSelf() && skipped.time() < held + 3) skipped.frames(1);
    skipped.input().setButton("E", false);
    EXPECT_NEAR(skipped.time() - held, game::HoldToSkip::kHoldSeconds, 0.1) << "play resumes after the hold";
    EXPECT_TRUE(skipped.scene().findByFileId("wake4")->activeSelf()) << "the last caption still shows";
    EXPECT_FALSE(skipped.scene().findByFileId("skipHint")->activeSelf());
    skipped.frames(1);  // the clips' last values, as a watched run has them when play resumes
    for (const char* overlay : {"eyelids", "standWhite"})
        EXPECT_EQ(skipped.scene().findByFileId(overlay)->getComponent<engine::ui::Image>()->color().a, 0.f)
            << overlay << ": the view is clear at once";
    skipped.seconds(8.0);  // the last caption's 6 s and the title card's 7 s are over
    EXPECT_EQ(skipped.events("story.end").size(), 1u);
    EXPECT_EQ(skipped.events("story.start").size(), 1u);

    const EndState got = endState(skipped);
    EXPECT_EQ(got.active, end.active);
    EXPECT_EQ(got.alpha, end.alpha);
    EXPECT_NEAR(got.player.x, end.player.x, 1e-3);
    EXPECT_NEAR(got.player.y, end.player.y, 1e-3);
    EXPECT_NEAR(got.player.z, end.player.z, 1e-3);
    EXPECT_EQ(got.timeScale, end.timeScale);
    EXPECT_EQ(got.camera, end.camera);
    EXPECT_EQ(skipped.errors(), 0);
    EXPECT_EQ(watched.errors(), 0);
}

// By touch: the one action button is shown during the waking and says "Skip"; a finger held on it skips.
TEST(Opening, TheActionButtonSaysSkipAndAFingerHeldOnItSkipsTheWaking) {
    World w = mainWorld();
    ASSERT_TRUE(w.load("Main"));
    auto* touch = w.engine().service<engine::TouchScreen>();
    ASSERT_NE(touch, nullptr);
    w.seconds(2.0);
    touch->refresh();
    EXPECT_EQ(touch->controlLabel("action"), "Skip");
    const auto at = touch->controlCentre("action");
    ASSERT_TRUE(at);
    touch->fingerDown(100, *at);
    const double from = w.time();
    while (!w.scene().findByFileId("cam")->activeSelf() && w.time() < from + 3) {
        touch->refresh();
        w.frames(1);
    }
    touch->fingerUp(100);
    touch->refresh();
    w.frames(1);
    EXPECT_NEAR(w.time() - from, game::HoldToSkip::kHoldSeconds, 0.1) << "play resumes after the hold";
    touch->refresh();
    EXPECT_NE(touch->controlLabel("action"), "Skip") << "the skip is no longer offered";
    EXPECT_EQ(w.errors(), 0);
}

}  // namespace
