#include "core/text/LocaleNumbers.h"

#include <QLocale>

namespace quorvelle {
namespace {

QLocale ungrouped() {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

QString countText(std::int64_t count) {
    QLocale locale;
    // The C and POSIX locales group no digits.
    if (locale.language() == QLocale::C)
        return numberText(count);
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<qlonglong>(count));
}

QString numberText(std::int64_t value) {
    return ungrouped().toString(static_cast<qlonglong>(value));
}

QString decimalText(double value, int decimals) {
    return ungrouped().toString(value, 'f', decimals);
}

QString withLocaleDigits(QString text) {
    const QString zero = QLocale().zeroDigit();
    if (zero == QLatin1String("0"))
        return text;
    // The locale's digits follow its zero (they are consecutive code points, some outside the BMP).
    const char32_t first = zero.toUcs4().value(0, U'0');
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            const char32_t digit = first + static_cast<char32_t>(c.unicode() - u'0');
            result += QString::fromUcs4(&digit, 1);
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace quorvelle
