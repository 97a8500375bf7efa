#include "platform/engine/Math.h"

#include <gtest/gtest.h>

namespace {

using engine::Quat;
using engine::Vec3;

void ExpectNear(Vec3 got, Vec3 want, float eps) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

TEST(MathTest, EulerAnglesComeBackFromTheirRotation) {
    const Vec3 cases[] = {{0, 0, 0},      {30, 0, 0},   {0, 45, 0},       {0, 0, -60},   {20, 135, 10},
                          {-15, -170, 5}, {80, -30, 0}, {-85, 100, -120}, {10, 179, 179}};
    for (Vec3 angles : cases) {
        SCOPED_TRACE(testing::Message() << angles.x << " " << angles.y << " " << angles.z);
        ExpectNear(Quat::FromEuler(angles).ToEuler(), angles, 1e-2f);
    }
}

TEST(MathTest, EulerAnglesTurnRollThenPitchThenYaw) {
    // Yaw 90 turns forward (+z) to +x; pitch 90 turns it down (-y); roll turns right (+x) to up.
    ExpectNear(Quat::FromEuler({0, 90, 0}).Rotate({0, 0, 1}), {1, 0, 0}, 1e-5f);
    ExpectNear(Quat::FromEuler({90, 0, 0}).Rotate({0, 0, 1}), {0, -1, 0}, 1e-5f);
    ExpectNear(Quat::FromEuler({0, 0, 90}).Rotate({1, 0, 0}), {0, 1, 0}, 1e-5f);
    // Pitch first, then yaw: looking down and to the right.
    ExpectNear(Quat::FromEuler({45, 90, 0}).Rotate({0, 0, 1}), {0.70711f, -0.70711f, 0}, 1e-4f);
}

TEST(MathTest, AnOutOfRangeAngleReadsBackAsItsEquivalent) {
    ExpectNear(Quat::FromEuler({0, 270, 0}).ToEuler(), {0, -90, 0}, 1e-3f);
    ExpectNear(Quat::FromEuler({-350, 0, 0}).ToEuler(), {10, 0, 0}, 1e-3f);
    // Straight down has no yaw of its own to tell from the roll: the pitch still reads 90.
    EXPECT_NEAR(Quat::FromEuler({90, 30, 0}).ToEuler().x, 90, 0.05f);
}

TEST(MathTest, UnitRestoresLengthWithoutChangingTheRotation) {
    Quat q = Quat::FromEuler({10, 20, 30});
    Quat drifted{q.w * 1.01f, q.x * 1.01f, q.y * 1.01f, q.z * 1.01f};
    Quat u = drifted.Unit();
    EXPECT_NEAR(u.w * u.w + u.x * u.x + u.y * u.y + u.z * u.z, 1, 1e-6f);
    ExpectNear(u.Rotate({1, 2, 3}), q.Rotate({1, 2, 3}), 1e-5f);
    Quat zero{0, 0, 0, 0};
    // No rotation at all reads as none.
    ExpectNear(zero.Unit().Rotate({1, 2, 3}), {1, 2, 3}, 0);
}

}  // namespace
