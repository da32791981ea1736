/*
 * Turns Euler angles into quaternions and back, or rotates an axis by them, and compares the
 * results within a tolerance. Angles are in degrees, forward is +Z, and yaw 90 carries it to +X.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"

using namespace engine;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Math, EulerAnglesRoundTripInZeroTo360) {
    const Vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {350, 10, 0}, {10, 270, 359}, {80, 200, 5}};
    for (const Vec3& e : cases) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
        expectNear(eulerFromQuat(quatFromEuler(e)), e, 2e-3f);
    }
    // Negative input is reported the way the engine shows it: 0..360.
    expectNear(eulerFromQuat(quatFromEuler({0, -90, 0})), {0, 270, 0});
}

TEST(Math, YawTurnsForwardTowardRightAndPitchDown) {
    expectNear(quatFromEuler({0, 90, 0}) * Vec3(0, 0, 1), {1, 0, 0});
    // Positive pitch looks down (the y of forward goes negative), as the look controls expect.
    const Vec3 f = quatFromEuler({30, 0, 0}) * Vec3(0, 0, 1);
    EXPECT_LT(f.y, 0);
}

TEST(Math, StraightUpOrDownKeepsTheWholeTurnInYaw) {
    const Vec3 e = eulerFromQuat(quatFromEuler({90, 40, 0}));
    EXPECT_NEAR(e.x, 90, 1e-2);
    // At pitch 90 yaw and roll turn about the same axis, so the angles are not unique; compare
    // where the rotation sends +X instead.
    expectNear(quatFromEuler(e) * Vec3(1, 0, 0), quatFromEuler({90, 40, 0}) * Vec3(1, 0, 0));
}

TEST(Math, LookRotationPointsForwardAlongDirection) {
    // {1, 1, 1} is not unit length, and {0, 1, 0} leaves no sideways axis if up is also +Y.
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {1, 1, 1}, {0, 1, 0}};
    for (Vec3 d : dirs) expectNear(quatLookRotation(d) * Vec3(0, 0, 1), glm::normalize(d));
}
