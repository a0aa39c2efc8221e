/*
 * Turns loosely typed JSON values from the user defaults into Booleans and integers. storedBool
 * and storedInteger return nothing for unusable values, so the caller picks the default, while
 * readBool folds those cases into false.
 */
#include "state/settings/DefaultsReading.h"

#include "core/services/UserDefaults.h"

#include <cmath>

namespace quorvelle {

std::optional<bool> storedBool(const UserDefaults& defaults, const QString& key) {
    const std::optional<QJsonValue> value = defaults.value(key);
    if (!value)
        return std::nullopt;
    if (value->isBool())
        return value->toBool();
    // A number such as 2 or 0.5 is rejected here, whereas readBool takes both as true.
    if (value->isDouble() && (value->toDouble() == 0 || value->toDouble() == 1))
        return value->toDouble() == 1;
    return std::nullopt;
}

bool readBool(const UserDefaults& defaults, const QString& key) {
    const std::optional<QJsonValue> value = defaults.value(key);
    if (!value)
        return false;
    if (value->isBool())
        return value->toBool();
    if (value->isDouble())
        return value->toDouble() != 0;
    if (value->isString()) {
        // Trimming and lower-casing let " Yes " pass; "-3" counts as true, "0" and "1.5" as false,
        // since toLongLong takes whole numbers only.
        const QString text = value->toString().trimmed().toLower();
        bool isNumber = false;
        const qlonglong number = text.toLongLong(&isNumber);
        return text == QLatin1String("true") || text == QLatin1String("yes") || (isNumber && number != 0);
    }
    return false;
}

std::optional<qint64> storedInteger(const UserDefaults& defaults, const QString& key) {
    const std::optional<QJsonValue> value = defaults.value(key);
    if (!value || !value->isDouble())
        return std::nullopt;
    const double number = value->toDouble();
    // Doubles hold whole numbers exactly up to 2^53, about 9.007e15, so this bound keeps the cast
    // lossless.
    if (!std::isfinite(number) || number != std::floor(number) || std::abs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

} // namespace quorvelle
