// The EnterFinalBattle fixture scene played by the headless runner with its input script, as
// `wardfive run --headless` plays it: the menu opened by "E", "watch" clicked on the panel, the routine
// run to the ending screen, and the continue button clicked back to the title. Read off the trace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/runtime.h"
#include "game/register.h"
#include "support/world.h"

namespace {

std::string fixtures() {
    return std::string(WF_SOURCE_DIR) + "/tests/game/story/fixtures";
}

/// One trace line with its frame and time.
struct Line {
    std::int64_t frame = 0;
    double t = 0;
    std::string text;
};

std::optional<Line> parse(const std::string& text) {
    Line l;
    l.text = text;
    const auto f = text.find("\"frame\":");
    const auto t = text.find("\"t\":");
    if (f == std::string::npos || t == std::string::npos) return std::nullopt;
    l.frame = std::stoll(text.substr(f + 8));
    l.t = std::stod(text.substr(t + 4));
    return l;
}

struct FinalBattleRun : ::testing::Test {
    testing_support::TempDir dir;
    std::vector<Line> lines;

    int run(const std::string& input) {
        engine::RuntimeOptions o;
        o.scenesDir = fixtures();
        o.prefsDir = dir.path();
        o.dataDir = dir.path();
        o.tracePath = dir.path() + "/trace.jsonl";
        o.registerTypes = game::registerGameTypes;
        int rc = -1;
        {
            engine::Runtime rt(o);
            engine::HeadlessOptions h;
            h.scene = "final_battle";
            h.inputPath = input;
            h.seconds = 200;
            rc = engine::runHeadless(rt, h);
        }
        std::ifstream in(o.tracePath);
        for (std::string s; std::getline(in, s);)
            if (auto l = parse(s)) lines.push_back(*l);
        return rc;
    }
    /// Every line that contains all of `parts`.
    std::vector<Line> with(std::initializer_list<std::string> parts) const {
        std::vector<Line> out;
        for (const Line& l : lines) {
            bool all = true;
            for (const std::string& p : parts) all = all && l.text.find(p) != std::string::npos;
            if (all) out.push_back(l);
        }
        return out;
    }
};

TEST_F(FinalBattleRun, TheContinueButtonShowsOneFrameAfterTheLastStep159_2SecondsAfterWatch) {
    ASSERT_EQ(run(fixtures() + "/final_battle.input"), 0);
    ASSERT_FALSE(lines.empty());

    // "E" in the zone opens the menu; the click on its "watch" starts the routine and hides the panel.
    const auto panelUp = with({"\"object.active\"", "\"name\":\"SelectPanel\",\"active\":true"});
    ASSERT_EQ(panelUp.size(), 1u);
    const auto starts = with({"\"story.start\"", "\"object\":\"FinalBattle\""});
    const auto ends = with({"\"story.end\"", "\"object\":\"FinalBattle\""});
    ASSERT_EQ(starts.size(), 1u) << "the routine runs once";
    ASSERT_EQ(ends.size(), 1u);
    const Line& start = starts[0];
    EXPECT_GT(start.frame, panelUp[0].frame);
    const auto panelDown = with({"\"object.active\"", "\"name\":\"SelectPanel\",\"active\":false"});
    ASSERT_FALSE(panelDown.empty());
    EXPECT_EQ(panelDown.back().frame, start.frame) << "\"watch\" hides the panel as the routine starts";

    // The last step falls due 159.2 s (9552 frames) after the first; the button follows one frame later.
    const std::int64_t lastStep = start.frame + 9552;
    EXPECT_EQ(ends[0].frame, lastStep);
    const auto shown = with({"\"object.active\"", "\"name\":\"ContinueButton\",\"active\":true"});
    ASSERT_EQ(shown.size(), 1u) << "shown once and left up";
    EXPECT_EQ(shown[0].frame, lastStep + 1);
    EXPECT_NEAR(shown[0].t - start.t, 159.2 + 1.0 / 60.0, 1e-3);
    const auto hidden = with({"\"object.active\"", "\"name\":\"ContinueButton\",\"active\":false"});
    ASSERT_EQ(hidden.size(), 1u) << "hidden once, at the scene's start";
    EXPECT_LT(hidden[0].frame, start.frame);

    // The ending screen's picture and text start together one frame after 157.2 s.
    const std::int64_t picFrame = start.frame + static_cast<std::int64_t>(std::lround(157.2 * 60)) + 1;
    EXPECT_EQ(with({"\"clip.play\"", "\"object\":\"EndingPic\",\"clip\":\"oneEndingPic\""}).at(0).frame,
              picFrame);
    EXPECT_EQ(with({"\"clip.play\"", "\"object\":\"EndingText\",\"clip\":\"oneEndingText\""}).at(0).frame,
              picFrame);

    // The continue button leads to the title; nothing went wrong on the way.
    const auto clicks = with({"\"ui.click\"", "\"id\":\"continueButton\""});
    ASSERT_EQ(clicks.size(), 1u);
    const auto loaded = with({"\"scene.loaded\"", "\"name\":\"MainTitle_Hospital\""});
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].frame, clicks[0].frame);
    EXPECT_TRUE(with({"\"scene.request\"", "\"name\":\"FinalStory1\""}).empty()) << "no skip was chosen";
    for (const Line& l : lines) EXPECT_EQ(l.text.find("\"ev\":\"error\""), std::string::npos) << l.text;
}

}  // namespace
