#pragma once

#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvelle {

// Reads FFmpeg's "-progress" records (key=value lines on standard output) as a fraction of the
// source's duration. Pieces arrive in any split; an incomplete line waits for the next piece.
class FFmpegProgressParser {
public:
    // Nothing when the duration is unknown, not finite or not positive: that run reports no progress.
    static std::unique_ptr<FFmpegProgressParser> make(std::optional<double> durationSeconds);

    // The fraction (0 to 1) of the last complete line of this piece that told one, or nothing.
    std::optional<double> feed(const QString& piece);

private:
    explicit FFmpegProgressParser(double totalMicroseconds) : m_totalMicroseconds(totalMicroseconds) {}

    std::mutex m_lock;
    double m_totalMicroseconds;
    QString m_pending;
};

} // namespace quorvelle
