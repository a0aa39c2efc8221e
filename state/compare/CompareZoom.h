#pragma once

#include <QString>
#include <optional>

namespace quorvelle {

// The comparison canvas's zoom: the whole image in the window, one image pixel per screen pixel, or
// two.
enum class CompareZoom { fit, actual, doubled };

QString toRaw(CompareZoom zoom); // "fit", "actual", "double"
std::optional<CompareZoom> compareZoomFromRaw(const QString& raw);

} // namespace quorvelle
