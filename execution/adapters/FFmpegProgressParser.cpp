/*
 * Turns ffmpeg's progress lines into a fraction by dividing the output time reached by the
 * source's duration. Text without a newline stays in m_pending between calls, under the lock.
 */
#include "execution/adapters/FFmpegProgressParser.h"

#include <algorithm>
#include <cmath>

namespace quorvelle {

std::unique_ptr<FFmpegProgressParser> FFmpegProgressParser::make(std::optional<double> durationSeconds) {
    if (!durationSeconds || !std::isfinite(*durationSeconds) || *durationSeconds <= 0)
        return nullptr;
    // The constructor is private, so std::make_unique can't reach it. Ten seconds become
    // 10,000,000 microseconds.
    return std::unique_ptr<FFmpegProgressParser>(new FFmpegProgressParser(*durationSeconds * 1'000'000));
}

std::optional<double> FFmpegProgressParser::feed(const QString& piece) {
    static const QString timeKey = QStringLiteral("out_time_us=");
    std::lock_guard guard(m_lock);
    m_pending += piece;
    std::optional<double> result;
    qsizetype newline;
    // One piece may hold several records; a later value replaces an earlier one.
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QString line = m_pending.first(newline).trimmed();
        m_pending.remove(0, newline + 1);
        if (line == QLatin1String("progress=end")) {
            result = 1.0;
        } else if (line.startsWith(timeKey)) {
            bool ok = false;
            // With a ten-second source, 2500000 gives 0.25; a time past the duration is capped at
            // 1.
            const double microseconds = line.mid(timeKey.size()).toDouble(&ok);
            // FFmpeg writes "N/A" before the first frame; nan or infinity would poison the percent.
            if (ok && std::isfinite(microseconds) && microseconds >= 0)
                result = std::min(microseconds / m_totalMicroseconds, 1.0);
        }
    }
    return result;
}

} // namespace quorvelle
