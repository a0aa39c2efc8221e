#include "core/steps/VideoScaledSize.h"

#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

TEST(VideoScaledSize, Table) {
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    const struct {
        PixelSize source;
        std::optional<std::int64_t> bound;
        std::optional<PixelSize> expected;
    } cases[] = {
        {{1920, 1080}, 1280, PixelSize{1280, 720}},
        {{1080, 1920}, 1280, PixelSize{720, 1280}},
        {{1920, 1080}, 854, PixelSize{854, 480}},
        {{1280, 720}, 1000, PixelSize{1000, 562}},
        {{640, 480}, 1280, PixelSize{640, 480}},
        {{1921, 1081}, std::nullopt, PixelSize{1920, 1080}},
        {{1920, 1080}, 640, PixelSize{640, 360}},
        {{641, 481}, 10'000, PixelSize{640, 480}},
        // FFmpeg rounds the fitted side to a pixel, then down to even: 64 × 30 / 100 = 19.2 gives 18.
        {{100, 30}, 64, PixelSize{64, 18}},
        {{1920, 1080}, 500, PixelSize{500, 280}},
        {{333, 101}, 64, PixelSize{64, 18}},
        // No size, or no sensible bound, gives no prediction rather than a division by zero.
        {{0, 1080}, 1280, std::nullopt},
        {{1920, 0}, std::nullopt, std::nullopt},
        {{-1920, 1080}, 1280, std::nullopt},
        {{1920, -2}, 1280, std::nullopt},
        {{1920, 1080}, 0, std::nullopt},
        {{1920, 1080}, -640, std::nullopt},
        // Huge sizes neither overflow nor grow.
        {{huge, huge}, 1920, PixelSize{1920, 1920}},
        {{huge, 1}, 640, PixelSize{640, 0}},
        {{huge, huge}, std::nullopt, PixelSize{huge - 1, huge - 1}},
        {{huge, huge / 2}, huge, PixelSize{huge - 1, huge / 2 - 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scaledVideoSize(c.source, c.bound), c.expected)
            << c.source.width << "x" << c.source.height << " bound " << c.bound.value_or(-1);
    }
}

} // namespace
} // namespace quorvelle
