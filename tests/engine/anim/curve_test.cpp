// Curve evaluation, wrap modes and the event windows of a clip's clock.
#include <gtest/gtest.h>

#include "engine/anim/clip.h"

using namespace engine;

namespace {

Curve curve(Interp i, std::vector<Keyframe> k) {
    Curve c;
    c.interp = i;
    c.keys = std::move(k);
    return c;
}

TEST(Curve, EvaluatesEachInterpolationBetweenAndBeyondItsKeys) {
    // The keys are unevenly spaced on purpose of the arithmetic: linear at 2 is halfway from 1 to
    // 3, so 10 + 0.5 * 20 = 20. Outside the keys the nearest end value holds, and a step changes
    // exactly at its key.
    const std::vector<Keyframe> keys{{0, 0}, {1, 10}, {3, 30}};
    struct Row {
        Interp interp;
        float t;
        float want;
    } rows[] = {
        {Interp::Linear, -1, 0},  {Interp::Linear, 0.5f, 5}, {Interp::Linear, 2, 20},
        {Interp::Linear, 9, 30},  {Interp::Step, 0.99f, 0},  {Interp::Step, 1, 10},
        {Interp::Step, 2.5f, 10}, {Interp::Smooth, 0, 0},    {Interp::Smooth, 1, 10},
        {Interp::Smooth, 3, 30},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "interp " << int(r.interp) << " t " << r.t);
        EXPECT_NEAR(curve(r.interp, keys).evaluate(r.t), r.want, 1e-4);
    }
    // Smooth eases out of the first key: slower than linear at the start, flat tangent there.
    const Curve s = curve(Interp::Smooth, {{0, 0}, {1, 1}});
    EXPECT_LT(s.evaluate(0.1f), 0.1f);
    EXPECT_NEAR(s.evaluate(0.5f), 0.5f, 1e-4);
    // A curve without keys gives 0.
    EXPECT_EQ(curve(Interp::Linear, {}).evaluate(1), 0);
}

TEST(Curve, WrapTimeLoopsOrClamps) {
    AnimClip c;
    c.length = 2;
    // 5.5 s hold two full laps of 2 s and 1.5 s of the third; clamping stops at 2. With a length
    // of zero there is no lap to divide by, and the result is 0.
    EXPECT_FLOAT_EQ(wrapTime(c, WrapMode::Loop, 5.5), 1.5f);
    EXPECT_FLOAT_EQ(wrapTime(c, WrapMode::ClampForever, 5.5), 2.f);
    EXPECT_FLOAT_EQ(wrapTime(c, WrapMode::Once, 0.5), 0.5f);
    c.length = 0;
    EXPECT_FLOAT_EQ(wrapTime(c, WrapMode::Loop, 5.5), 0.f);
}

TEST(Curve, FinishSortsAndCoversKeysAndEvents) {
    AnimClip c;
    c.curves.push_back(curve(Interp::Linear, {{2, 1}, {0.5f, 0}}));
    c.curves.back().path = "b";
    c.curves.push_back(curve(Interp::Linear, {{0, 0}}));
    c.curves.back().path = "a";
    c.events.push_back({3, "late", {}});
    c.events.push_back({1, "early", {}});
    c.finish();
    // The last key is at 2, but the late event at 3 sets the length, so it lies within the clip.
    // Curves are sorted by path, keys and events by time.
    EXPECT_FLOAT_EQ(c.length, 3);
    EXPECT_EQ(c.curves[0].path, "a");
    EXPECT_FLOAT_EQ(c.curves[1].keys[0].time, 0.5f);
    EXPECT_EQ(c.events[0].function, "early");
}

TEST(Curve, PropertyAndWrapNames) {
    EXPECT_EQ(curvePropertyFromName("alpha"), CurveProperty::ColorA);
    EXPECT_EQ(curvePropertyFromName("rotation.y"), CurveProperty::RotationY);
    // A curve drives a single number, so a bare "position" without an axis is no curve property.
    EXPECT_EQ(curvePropertyFromName("position"), std::nullopt);
    EXPECT_EQ(wrapModeFromName("clampForever"), WrapMode::ClampForever);
    EXPECT_EQ(wrapModeFromName("pingpong"), std::nullopt);
}

}  // namespace
