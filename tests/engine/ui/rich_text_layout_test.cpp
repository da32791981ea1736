// Pure pieces of the UI: the size tag, rectangle layout against anchors and pivot, canvas scaling.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/layout.h"
#include "engine/ui/rich_text.h"

using engine::Vec2;
using namespace engine::ui;

namespace {

// One input with the two results it must give: the runs that parseRichText cuts it into, each with
// its own size, and the text that plainText leaves once valid tags are gone.
struct RichCase {
    const char* text;
    std::vector<TextRun> runs;
    const char* plain;
};

// Sizes nest: in the "a<size=20>b<size=30>c</size>d</size>e" case, the first closing tag returns
// to 20 for "d" and the second to the default 14 for "e". Empty input gives no runs at all, not
// one empty run.
TEST(RichText, SizeTagsSplitRuns) {
    const std::vector<RichCase> cases = {
        {"plain", {{"plain", 14}}, "plain"},
        {"<size=100>1</size>", {{"1", 100}}, "1"},
        {"<size=50>clear</size>", {{"clear", 50}}, "clear"},
        {"a<size=20>b<size=30>c</size>d</size>e",
         {{"a", 14}, {"b", 20}, {"c", 30}, {"d", 20}, {"e", 14}},
         "abcde"},
        // An unclosed tag lasts to the end; a stray closing tag is text.
        {"<size=20>open", {{"open", 20}}, "open"},
        {"x</size>", {{"x</size>", 14}}, "x</size>"},
        // Malformed size tags stay as written.
        {"<size=abc>y", {{"<size=abc>y", 14}}, "<size=abc>y"},
        {"<size=0>z</size>", {{"<size=0>z</size>", 14}}, "<size=0>z</size>"},
        {"<size=12", {{"<size=12", 14}}, "<size=12"},
        {"<b>bold</b>", {{"<b>bold</b>", 14}}, "<b>bold</b>"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The 14 passed here is the size of text outside a valid tag, so it reappears in the
        // expected runs.
        EXPECT_EQ(parseRichText(c.text, 14), c.runs);
        // Both functions must agree on what counts as a tag: malformed markup stays visible in
        // each.
        EXPECT_EQ(plainText(c.text), c.plain);
    }
}

// The scale multiplies the default size and a tag's size alike: 10 * 0.5 = 5 and 100 * 0.5 = 50.
TEST(RichText, ScaleAppliesToEveryRun) {
    const auto runs = parseRichText("a<size=100>1</size>", 10, 0.5f);
    // Stops the test here on a wrong count, since the next lines index both runs.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FLOAT_EQ(runs[0].size, 5);
    EXPECT_FLOAT_EQ(runs[1].size, 50);
}

// The values of a RectTransform.
struct Placement {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
};
Placement rt(Vec2 aMin, Vec2 aMax, Vec2 pivot, Vec2 pos, Vec2 size) {
    return {aMin, aMax, pivot, pos, size};
}

// Y grows upwards, and min is the lower-left corner. The size is the anchor span plus sizeDelta,
// so equal anchors give a fixed size. For "stretched with margins", 800 - 40 = 760 wide, and
// centring that on x = 500 puts min.x at 120.
TEST(Layout, AnchorsPivotAndSize) {
    // The origin is away from zero so that a layout ignoring the parent's position fails.
    const CanvasRect parent{Vec2(100, 50), Vec2(800, 600)};
    struct Case {
        const char* what;
        Placement r;
        CanvasRect want;
    };
    const std::vector<Case> cases = {
        {"centred fixed size",
         rt({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}),
         {{400, 300}, {200, 100}}},
        {"centred, moved",
         rt({.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, -20}, {200, 100}),
         {{410, 280}, {200, 100}}},
        {"stretched with margins",
         rt({0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -20}),
         {{120, 60}, {760, 580}}},
        {"bottom-left corner", rt({0, 0}, {0, 0}, {0, 0}, {5, 5}, {50, 50}), {{105, 55}, {50, 50}}},
        {"top-right corner", rt({1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 50}), {{850, 600}, {50, 50}}},
        {"pivot off centre",
         rt({.5f, .5f}, {.5f, .5f}, {0, 1}, {0, 0}, {100, 100}),
         {{500, 250}, {100, 100}}},
        {"stretched horizontally only",
         rt({0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 80}),
         {{100, 570}, {800, 80}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CanvasRect got =
            layoutChild(parent, c.r.anchorMin, c.r.anchorMax, c.r.pivot, c.r.anchoredPosition, c.r.sizeDelta);
        EXPECT_NEAR(got.min.x, c.want.min.x, 1e-3);
        EXPECT_NEAR(got.min.y, c.want.min.y, 1e-3);
        EXPECT_NEAR(got.size.x, c.want.size.x, 1e-3);
        EXPECT_NEAR(got.size.y, c.want.size.y, 1e-3);
    }
}

// The blend is geometric: width ratio 4/3 and height ratio 1 at match 0.5 give sqrt(4/3), about
// 1.155, where a plain average would give 1.167.
TEST(Layout, CanvasScaleBlendsWidthAndHeight) {
    struct Case {
        Vec2 screen, ref;
        float match, want;
    };
    const std::vector<Case> cases = {
        {{1920, 1080}, {1920, 1080}, 0.5f, 1.f},
        {{1280, 720}, {1920, 1080}, 0.5f, 2.f / 3.f},
        {{2560, 1080}, {1920, 1080}, 0.f, 4.f / 3.f},
        {{2560, 1080}, {1920, 1080}, 1.f, 1.f},
        {{2560, 1080}, {1920, 1080}, 0.5f, std::sqrt(4.f / 3.f)},
        {{2560, 1080}, {1920, 1080}, 7.f, 1.f},  // match is clamped to 0..1
        {{1280, 720}, {0, 0}, 0.5f, 1.f},        // no reference: unscaled
    };
    for (const auto& c : cases) EXPECT_NEAR(canvasScale(c.screen, c.ref, c.match), c.want, 1e-5);
}

TEST(Layout, AlignmentNames) {
    // Casting 0 to 8 relies on the TextAlign values being contiguous from zero.
    for (int i = 0; i < 9; ++i) {
        const auto a = static_cast<TextAlign>(i);
        EXPECT_EQ(alignFromName(alignName(a)), a);
    }
    // An unknown name yields no value instead of falling back to a default alignment.
    EXPECT_EQ(alignFromName("Centre"), std::nullopt);
}

}  // namespace
