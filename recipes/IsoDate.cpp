/*
 * Converts between a QDateTime and the fixed 20-character UTC form, checking the shape before the
 * values when reading.
 */
#include "recipes/IsoDate.h"

#include <QTimeZone>

namespace quorvelle {

QString isoDateText(const QDateTime& date) {
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    // Division truncates toward zero, so a negative remainder needs one second less: -1 ms gives
    // 0, then -1, which is 23:59:59 on the last day of 1969.
    qint64 seconds = milliseconds / 1000;
    if (milliseconds % 1000 < 0)
        --seconds;
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'");
}

std::optional<QDateTime> isoDateFromText(const QString& text) {
    // Positions of the separators in "2026-01-01T00:00:00Z"; every other position is an ASCII digit.
    static constexpr char pattern[] = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != qsizetype(sizeof(pattern) - 1))
        return std::nullopt;
    // Checked by hand because toInt() would also accept a sign or spaces.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (pattern[i] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(pattern[i]))
            return std::nullopt;
    }
    const auto number = [&](qsizetype from, qsizetype length) { return text.mid(from, length).toInt(); };
    const QDate day(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    // Digits alone can still name no real moment, such as 2026-02-30 or hour 24.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(day, time, QTimeZone::utc());
}

} // namespace quorvelle
