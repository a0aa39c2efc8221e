/*
 * Turns a seconds-and-nanoseconds time into UTC milliseconds, returning nothing on overflow or an
 * invalid date.
 */
#include "core/files/FileTimes.h"

namespace quorvelle {

std::optional<QDateTime> dateFromFileTime(const struct statx_timestamp& time) {
    qint64 milliseconds = 0;
    // For tv_sec 2 and tv_nsec 500000000 this gives 2000 + 500 = 2500.
    if (__builtin_mul_overflow(static_cast<qint64>(time.tv_sec), qint64(1000), &milliseconds) ||
        __builtin_add_overflow(milliseconds, qint64(time.tv_nsec / 1000000), &milliseconds))
        return std::nullopt;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(milliseconds, Qt::UTC);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace quorvelle
