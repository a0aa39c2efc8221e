/*
 * Tests the steps that turn ffmpeg's progress text into a fraction from 0 to 1 and that fraction
 * into status words. The parser and the throttle keep state between calls, so the order of the
 * calls in their tests matters. FileProgress is handed the current time instead of reading a
 * clock, which keeps its expected texts fixed.
 */
#include "execution/adapters/FFmpegProgressParser.h"
#include "execution/engine/FileProgress.h"
#include "execution/engine/ProgressThrottle.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace quorvelle {
namespace {

TEST(FFmpegProgressParser, ReadsCompleteLinesAcrossPieces) {
    auto parser = FFmpegProgressParser::make(10.0);
    ASSERT_TRUE(parser);
    EXPECT_EQ(parser->feed("frame=12\nout_time_us=2500000\nprogress=continue\n"), 0.25);
    // Without a newline the value is held back. The next piece completes it to 5000000, 5 s of 10;
    // read early, it would have counted as 5 ms.
    EXPECT_EQ(parser->feed("out_time_us=5000"), std::nullopt);
    EXPECT_EQ(parser->feed("000\n"), 0.5);
    EXPECT_EQ(parser->feed("out_time_us=2000000\r\nout_time_us=3000000\nspeed=1.2x\n"), 0.3);
    // The end marker wins over the time before it, which alone would give 0.9.
    EXPECT_EQ(parser->feed("out_time_us=9000000\nprogress=end\n"), 1.0);
}

TEST(FFmpegProgressParser, IgnoresValuesThatAreNoUsableTime) {
    auto parser = FFmpegProgressParser::make(10.0);
    ASSERT_TRUE(parser);
    for (const char* line : {"out_time_us=N/A\n", "out_time_us=-1\n", "out_time_us=\n", "out_time_us=nan\n",
                             "out_time_us=inf\n", "out_time=00:00:01.000000\n", "progress=continue\n"})
        EXPECT_EQ(parser->feed(line), std::nullopt) << line;
    EXPECT_EQ(parser->feed("out_time_us=20000000\n"), 1.0); // capped
}

TEST(FFmpegProgressParser, NeedsAKnownPositiveDuration) {
    for (std::optional<double> duration :
         {std::optional<double>{}, std::optional<double>{0.0}, std::optional<double>{-3.0},
          std::optional<double>{std::numeric_limits<double>::infinity()},
          std::optional<double>{std::numeric_limits<double>::quiet_NaN()}}) {
        SCOPED_TRACE(testing::PrintToString(duration));
        EXPECT_FALSE(FFmpegProgressParser::make(duration));
    }
    EXPECT_TRUE(FFmpegProgressParser::make(0.04));
}

TEST(ProgressThrottle, LetsThroughOnlyRisingWholePercents) {
    ProgressThrottle throttle;
    // One throttle sees all rows in order. 0.009 is still 0%, 0.005 falls back below the 1%
    // already let through, and NaN is refused without blocking the 1.0 after it.
    const std::vector<std::pair<double, bool>> sequence = {
        {0.0, true},    {0.009, false}, {0.01, true},
        {0.005, false}, {0.5, true},    {std::numeric_limits<double>::quiet_NaN(), false},
        {1.0, true},    {1.0, false}};
    for (const auto& [fraction, expected] : sequence)
        EXPECT_EQ(throttle.shouldEmit(fraction), expected) << fraction;
}

TEST(FileProgress, StatusShowsTimeLeftOnceATrendIsVisible) {
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    struct Case {
        double fraction;
        int elapsedSeconds;
        QString text;
    };
    // Time left is elapsed * (1 - fraction) / fraction: 0.05 after 1000 s leaves 19000 s, or 317
    // minutes. No estimate appears at 4%, nor after 1 s.
    const std::vector<Case> cases = {
        {0.04, 500, "4%"},
        {0.5, 1, "50%"},
        {0.5, 100, "50% · about 2 min left"},
        {0.25, 30, "25% · about 2 min left"},
        {0.1, 400, "10% · about 1 hr left"},
        {0.05, 1000, "5% · about 5 hr 17 min left"},
        {0.9, 10, "90% · under a minute left"},
        {1.0, 1000, "100%"},
        {0.999, 2, "99% · under a minute left"},
    };
    for (const Case& c : cases) {
        const FileProgress progress{c.fraction, start};
        EXPECT_EQ(progress.statusText(start.addSecs(c.elapsedSeconds)), c.text) << c.fraction;
    }
}

TEST(FileProgress, TimeLeftRoundsToWholeMinutes) {
    // Minutes round half up, so 3570 s is 59.5 minutes and becomes an hour, but 59.9 s stays under
    // a minute.
    const std::vector<std::pair<double, QString>> cases = {
        {59.9, "under a minute left"},   {60, "about 1 min left"},
        {89, "about 1 min left"},        {90, "about 2 min left"},
        {3540, "about 59 min left"},     {3570, "about 1 hr left"},
        {7260, "about 2 hr 1 min left"}, {std::numeric_limits<double>::quiet_NaN(), "under a minute left"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(FileProgress::timeLeftText(seconds), text) << seconds;
}

} // namespace
} // namespace quorvelle
