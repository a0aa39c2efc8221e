/*
 * Samples the spring at its ends, beyond them and at each hundredth between, to fix its clamping,
 * small overshoot and settling.
 */
#include "ui/kit/Motion.h"

#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

TEST(Motion, TheSpringStartsAtRestSettlesAtItsTargetAndOvershootsLittle) {
    EXPECT_EQ(Motion::springProgress(0.0), 0.0);
    EXPECT_EQ(Motion::springProgress(-1.0), 0.0);
    EXPECT_EQ(Motion::springProgress(1.0), 1.0);
    EXPECT_EQ(Motion::springProgress(2.0), 1.0);
    double highest = 0.0;
    for (int step = 1; step < 100; ++step)
        highest = std::max(highest, Motion::springProgress(step / 100.0));
    EXPECT_GT(highest, 1.0) << "a damping fraction below 1 overshoots";
    EXPECT_LT(highest, 1.01);
    EXPECT_NEAR(Motion::springProgress(0.99), 1.0, 1e-3) << "settled before the curve ends";
    // An animation takes its final value from the easing curve, so this must be exactly 1.
    EXPECT_EQ(Motion::springCurve().valueForProgress(1.0), 1.0);
}

} // namespace
} // namespace quorvelle::ui
