/*
 * Checks that progressPercent turns a fraction into a whole percent held between 1 and 100: 0.015
 * rounds up to 2 and 0.125 to 13, negative values and NaN give 1, and 2 or infinity give 100.
 */
#include "core/text/ProgressPercent.h"

#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

TEST(ProgressPercent, IsAWholePercentFromOneToHundred) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const struct {
        double fraction;
        int percent;
    } cases[] = {
        {0, 1},
        {0.01, 1},
        {0.011, 1},
        {0.015, 2},
        {0.125, 13},
        {0.5, 50},
        {0.755, 76},
        {1, 100},
        {2, 100},
        {inf, 100},
        {-inf, 1},
        {-1, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {1e300, 100},
        {-1e300, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressPercent(c.fraction), c.percent) << c.fraction;
}

} // namespace
} // namespace quorvelle
