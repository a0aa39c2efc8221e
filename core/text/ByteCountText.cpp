#include "core/text/ByteCountText.h"

#include "core/text/LocaleNumbers.h"

#include <QLocale>
#include <array>
#include <cmath>

namespace quorvelle {

namespace {

struct Unit {
    const char* name;
    int decimals;
};

constexpr std::array<Unit, 6> units = {{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};

QString shortDecimalText(double value, int decimals) {
    QString text = decimalText(value, decimals);
    if (decimals > 0) {
        const QString point = QLocale().decimalPoint();
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace

QString byteCountText(std::int64_t bytes) {
    if (bytes == 0)
        return QStringLiteral("Zero bytes");
    if (bytes < 0)
        // Only a difference can be negative; the sign goes in front of the size of its magnitude.
        return u'-' + byteCountText(bytes == INT64_MIN ? INT64_MAX : -bytes);
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return numberText(bytes) + QStringLiteral(" bytes");
    double value = static_cast<double>(bytes);
    for (std::size_t i = 0; i < units.size(); ++i) {
        value /= 1000;
        const double scale = std::pow(10.0, units[i].decimals);
        const double rounded = std::round(value * scale) / scale;
        // 999,999 bytes round to 1000 KB: that is written as the next unit's 1.
        if (rounded < 1000 || i + 1 == units.size())
            return shortDecimalText(rounded, units[i].decimals) + u' ' + QLatin1String(units[i].name);
    }
    return {};
}

} // namespace quorvelle
