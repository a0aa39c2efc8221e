#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace quorvelle {

// Strict readers for the JSON forms the system stores. Qt is lenient where the stored formats are not
// (braced UUIDs, unpadded Base64, fractional "integers"), so every reader goes through these.

// The 36-character UUID form (either case); braces or any other form give nothing.
std::optional<QUuid> uuidFromText(const QString& text);

// Upper-case 36-character form.
QString uuidText(const QUuid& uuid);

// Standard-alphabet, "="-padded Base64 without line breaks; anything else gives nothing.
std::optional<QByteArray> strictBase64Decode(const QString& text);

// A JSON number that is integral and within the signed 64-bit range.
std::optional<std::int64_t> jsonInt64(const QJsonValue& value);

// A double converted to a signed 64-bit integer only when finite and in range (truncated toward zero).
std::optional<std::int64_t> checkedInt64(double value);

} // namespace quorvelle
