/*
 * Checks, from tables of input and expected values, how GIF settings are bounded: a quality
 * fraction becomes a whole percentage, and frame rate and long side are forced into their ranges.
 */
#include "core/steps/GIFEncoding.h"

#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

// Non-finite input falls back to 90, the result 0.9 gives. Finite input is scaled by 100, rounded
// and held to 1–100: 0.855 gives 85.5 and so 86, while 1.7 stops at 100.
TEST(GIFEncoding, GifskiQuality) {
    const struct {
        double quality;
        std::int64_t expected;
    } cases[] = {
        {std::numeric_limits<double>::quiet_NaN(), 90},
        {std::numeric_limits<double>::infinity(), 90},
        {-std::numeric_limits<double>::infinity(), 90},
        {-1, 1},
        {0, 1},
        {0.005, 1},
        {0.01, 1},
        {0.015, 2},
        {0.5, 50},
        {0.855, 86},
        {0.9, 90},
        {1.7, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GIFEncoding::gifskiQuality(c.quality), c.expected) << c.quality;
}

TEST(GIFEncoding, Bounds) {
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    const std::int64_t tiny = std::numeric_limits<std::int64_t>::min();
    const std::pair<std::int64_t, std::int64_t> frameRates[] = {{tiny, 1}, {0, 1},   {1, 1},    {12, 12},
                                                                {50, 50},  {60, 50}, {huge, 50}};
    for (const auto& [given, expected] : frameRates)
        EXPECT_EQ(GIFEncoding::boundedFrameRate(given), expected) << given;
    // Odd sizes drop to the even number below, so 1001 gives 1000, inside limits of 32 and 1920.
    const std::pair<std::int64_t, std::int64_t> longSides[] = {
        {tiny, 32}, {10, 32}, {33, 32}, {641, 640}, {1001, 1000}, {1919, 1918}, {5000, 1920}, {huge, 1920}};
    for (const auto& [given, expected] : longSides)
        EXPECT_EQ(GIFEncoding::boundedLongSide(given), expected) << given;
}

} // namespace
} // namespace quorvelle
