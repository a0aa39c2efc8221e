/*
 * Writes a size as a JSON object and reads it back, refusing a missing or non-integer side.
 */
#include "core/files/PixelSize.h"

#include "core/text/JsonValues.h"

namespace quorvelle {

QJsonObject PixelSize::toJson() const {
    return {{"width", static_cast<qint64>(width)}, {"height", static_cast<qint64>(height)}};
}

std::optional<PixelSize> PixelSize::fromJson(const QJsonValue& value) {
    const auto width = jsonInt64(value.toObject().value("width"));
    const auto height = jsonInt64(value.toObject().value("height"));
    // toObject() turns a non-object into an empty one, so the lookups above need no guard.
    if (!value.isObject() || !width || !height)
        return std::nullopt;
    return PixelSize{*width, *height};
}

} // namespace quorvelle
