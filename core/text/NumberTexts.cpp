/*
 * Puts durations and pixel sizes into words and digits for people to read. Both duration functions
 * first reduce their input to whole, non-negative seconds and then split that into hours, minutes
 * and seconds; the short form is assembled in ASCII digits and converted at the end, while the
 * long form is left to ICU, with an English text if ICU fails. Sizes take their digits directly
 * from numberText.
 */
#include "core/text/NumberTexts.h"

#include "core/text/JsonValues.h"
#include "core/text/LocaleNumbers.h"

#include <QLocale>
#include <QStringList>
#include <cmath>
#include <memory>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <vector>

namespace quorvelle {

namespace {

std::int64_t wholeSeconds(double seconds) {
    // Rounding comes before any split into units, so 59.5 becomes 60 and shows as 1:00, never as
    // 0:60. NaN, infinities and values too large for 64 bits come back empty from checkedInt64 and
    // turn into 0.
    const std::int64_t rounded = checkedInt64(std::round(seconds)).value_or(0);
    return rounded < 0 ? 0 : rounded;
}

QString twoDigits(std::int64_t value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// English fallback for when ICU cannot format (it always can for the locales it ships).
QString englishDuration(std::int64_t hours, std::int64_t minutes, std::int64_t seconds) {
    QStringList parts;
    const auto add = [&](std::int64_t value, const char* unit) {
        if (value != 0)
            parts << QStringLiteral("%1 %2%3")
                         .arg(value)
                         .arg(QLatin1String(unit))
                         .arg(QLatin1String(value == 1 ? "" : "s"));
    };
    add(hours, "hour");
    add(minutes, "minute");
    add(seconds, "second");
    return parts.isEmpty() ? QStringLiteral("0 seconds") : parts.join(QStringLiteral(", "));
}

} // namespace

QString shortDurationText(double seconds) {
    const std::int64_t t = wholeSeconds(seconds);
    if (t < 3600)
        return withLocaleDigits(QStringLiteral("%1:%2").arg((t % 3600) / 60).arg(twoDigits(t % 60)));
    // Minutes are padded only when an hour stands before them: 3725 seconds give 1:02:05, whereas
    // 125 give 2:05.
    return withLocaleDigits(
        QStringLiteral("%1:%2:%3").arg(t / 3600).arg(twoDigits((t % 3600) / 60)).arg(twoDigits(t % 60)));
}

QString durationText(double seconds) {
    const std::int64_t t = wholeSeconds(seconds);
    // 3605 seconds split into 1, 0 and 5; the loop below skips the zero, leaving one hour and five
    // seconds.
    const std::int64_t values[3] = {t / 3600, (t % 3600) / 60, t % 60};

    // ICU calls share this status and do nothing once it holds a failure, so the check after
    // formatting covers the earlier steps as well.
    UErrorCode status = U_ZERO_ERROR;
    // ICU's root locale, which "C" maps to, has no plural forms ("1 minutes"); C's texts are English.
    const bool plain = QLocale().language() == QLocale::C;
    const icu::Locale locale(plain ? "en" : QLocale().name().toUtf8().constData());
    icu::MeasureFormat format(locale, UMEASFMT_WIDTH_WIDE, status);
    std::vector<icu::Measure> measures;
    measures.reserve(3);
    using UnitMaker = icu::MeasureUnit* (*)(UErrorCode&);
    const UnitMaker units[3] = {&icu::MeasureUnit::createHour, &icu::MeasureUnit::createMinute,
                                &icu::MeasureUnit::createSecond};
    for (int i = 0; i < 3 && U_SUCCESS(status); ++i) {
        // Zero units are hidden, except that a zero duration still says "0 seconds".
        if (values[i] == 0 && !(i == 2 && measures.empty()))
            continue;
        // Measure takes ownership of the unit that the create function allocates, so nothing is
        // deleted here.
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(values[i])), units[i](status), status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    if (U_SUCCESS(status))
        format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    if (U_FAILURE(status))
        return englishDuration(values[0], values[1], values[2]);
    // The characters are copied into the QString, because ICU's buffer goes away with the local
    // text. The length is passed since that buffer need not end in a zero.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString describeSizeChange(const PixelSize& size, const std::optional<PixelSize>& becomes) {
    const QString first = QStringLiteral("%1 by %2").arg(numberText(size.width), numberText(size.height));
    if (!becomes || *becomes == size)
        return first;
    return first +
           QStringLiteral(", becomes %1 by %2").arg(numberText(becomes->width), numberText(becomes->height));
}

QString formatDimensions(std::int64_t width, std::int64_t height) {
    return QStringLiteral("%1 × %2").arg(numberText(width), numberText(height));
}

} // namespace quorvelle
