// Light to see by: every level's start view, rendered offscreen as the player sees it a few seconds in
// (the scene alone: no captions, menus or touch controls, which are drawn over any light), must be
// bright enough on average, and the way ahead must hold something lit to walk toward (a lamp, a lit
// door, a sign). The floors are the README's (How to test and measure); `WF_TEST_IMAGES=DIR` also
// saves each view as DIR/SCENE.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/display.h"
#include "game/register.h"
#include "support/world.h"

namespace {

using engine::render::Image;

constexpr int kW = 320, kH = 180;
// The mean luma (0..1) of the whole view: below it a phone's screen in a lit room shows black.
constexpr float kMeanFloor = 0.06f;
// The brightest 5 x 5 patch of the way ahead (the middle half of the view) must be at least this
// bright: a lamp, a lit door or a sign that draws the eye.
constexpr float kWayOnFloor = 0.18f;

struct Level {
    const char* scene;
    // Seconds of play before the view is taken: a few seconds in, once the player has the view.
    double at = 3;
};

// Every level of the build list a player walks (not the title, the chapter menu, nor the two scenes
// that open on a story screen: the third floor's ending and the night before).
const Level kLevels[] = {
    {"Main", 43},  // the waking gives the view back at 41.5 s
    {"Floor3"},       {"Past"},          {"Past_After"},   {"Floor2"},         {"Past2"},
    {"Past2_After"},  {"Past2_After2"},  {"Floor1_New"},   {"Floor4_New"},     {"Past3"},
    {"Past3_After"},  {"Past3_After2"},  {"Past3_After3"}, {"Past3_After4"},   {"Past3_After6"},
    {"Past3_After7"}, {"Floor1_After"},  {"OutSide"},      {"FinalStory1"},    {"Floor1"},
    {"Floor2_After"}, {"Floor3_After2"}, {"Past3_After5"}, {"Past3_After6_5"}, {"Past3_After8"},
    {"Past3_After9"}, {"OutSide2"},      {"ChapterHall"},  {"Storeroom"},      {"Yard"},
};

void PrintTo(const Level& l, std::ostream* os) {
    *os << l.scene;
}

float luma(engine::Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

float meanLuma(const Image& img) {
    double s = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) s += luma(img.pixel(x, y));
    return static_cast<float>(s / (img.width * img.height));
}

// The mean luma of the brightest 5 x 5 patch of the middle half of the view (the way ahead): a lamp, a
// lit door or a sign shows there as a bright patch even when it is small and far.
float brightestPatchAhead(const Image& img) {
    constexpr int k = 5;
    float best = 0;
    for (int y = img.height / 4; y + k <= img.height * 3 / 4; ++y)
        for (int x = img.width / 4; x + k <= img.width * 3 / 4; ++x) {
            float s = 0;
            for (int dy = 0; dy < k; ++dy)
                for (int dx = 0; dx < k; ++dx) s += luma(img.pixel(x + dx, y + dy));
            best = std::max(best, s / (k * k));
        }
    return best;
}

class StartView : public ::testing::TestWithParam<Level> {};

TEST_P(StartView, IsLitEnoughToSeeByAndShowsTheWayOn) {
    const Level& lv = GetParam();
    testing_support::World world(
        testing_support::WorldOptions{testing_support::sourceDir() + "/scenes", game::registerGameTypes, ""});
    std::string err;
    auto display = engine::render::Display::open(
        world.engine(), {.width = kW, .height = kH, .offscreen = true, .touchControls = false, .ui = false},
        &err);
    ASSERT_TRUE(display) << err;
    ASSERT_TRUE(world.load(lv.scene));
    world.frames(static_cast<int>(lv.at * 60));
    ASSERT_EQ(world.scene().name(), lv.scene) << "the level is still on at " << lv.at << " s";
    const Image img = display->capture();
    if (const char* dir = std::getenv("WF_TEST_IMAGES"))
        img.savePng(std::string(dir) + "/" + lv.scene + ".png");
    const float mean = meanLuma(img), wayOn = brightestPatchAhead(img);
    RecordProperty("meanLuma", std::to_string(mean));
    RecordProperty("wayOnLuma", std::to_string(wayOn));
    std::printf("%s: mean luma %.3f, way ahead %.3f\n", lv.scene, mean, wayOn);
    EXPECT_GE(mean, kMeanFloor) << lv.scene << ": the start view is too dark to see by";
    EXPECT_GE(wayOn, kWayOnFloor) << lv.scene << ": nothing lit ahead shows the way on";
}

INSTANTIATE_TEST_SUITE_P(Levels, StartView, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<Level>& i) { return std::string(i.param.scene); });

}  // namespace
