/*
 * Pins how byte counts are worded in decimal units: KB without decimals, MB with up to one and GB
 * with up to two. Halves round away from zero, so -1500 gives -2 KB.
 */
#include "core/text/ByteCountText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(ByteCountText, DecimalUnitsRoundedPerUnitWithoutTrailingZeros) {
    const struct {
        std::int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "Zero bytes"},
        {1, "1 byte"},
        {999, "999 bytes"},
        {1000, "1 KB"},
        {1499, "1 KB"},
        {1500, "2 KB"},
        {999'499, "999 KB"},
        {999'500, "1 MB"}, // 1000 KB is the next unit's 1
        {1'250'000, "1.3 MB"},
        {2'000'000, "2 MB"},
        {1'234'567'890, "1.23 GB"},
        {1'500'000'000, "1.5 GB"},
        {3'000'000'000'000, "3 TB"},
        {-1500, "-2 KB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(byteCountText(c.bytes), QString::fromUtf8(c.text));
    }
    // The lowest value has no positive counterpart in 64 bits, so formatting must not rely on
    // negating it.
    EXPECT_FALSE(byteCountText(INT64_MIN).isEmpty());
    EXPECT_TRUE(byteCountText(INT64_MAX).endsWith(" EB"));
}

} // namespace
} // namespace quorvelle
