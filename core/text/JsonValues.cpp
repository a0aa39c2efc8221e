#include "core/text/JsonValues.h"

#include <cmath>

namespace quorvelle {

std::optional<QUuid> uuidFromText(const QString& text) {
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool hyphenPosition = i == 8 || i == 13 || i == 18 || i == 23;
        // ASCII first: isxdigit of a negative char (any Latin-1 letter above 0x7f) is undefined.
        if (hyphenPosition ? c != u'-' : c.unicode() > 0x7f || !isxdigit(c.toLatin1()))
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

QString uuidText(const QUuid& uuid) {
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QByteArray> strictBase64Decode(const QString& text) {
    if (text.size() % 4 != 0)
        return std::nullopt;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        const bool alphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                              (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
        // Padding only in the last two places, and nothing but padding after it.
        const bool padding = c == u'=' && i >= size - 2 && (i == size - 1 || text[size - 1] == u'=');
        if (!alphabet && !padding)
            return std::nullopt;
    }
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<std::int64_t> checkedInt64(double value) {
    // 2^63 is exactly representable; anything at or above it (or NaN) does not fit.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> jsonInt64(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    // Qt keeps integers read from text exactly; their double form may round up to 2^63 and fail the
    // range check below, so take the exact integer when there is one (two defaults tell it apart).
    if (const qint64 exact = value.toInteger(0); exact == value.toInteger(1))
        return exact;
    const double number = value.toDouble();
    if (std::trunc(number) != number)
        return std::nullopt;
    const auto inRange = checkedInt64(number);
    if (!inRange)
        return std::nullopt;
    return *inRange;
}

} // namespace quorvelle
