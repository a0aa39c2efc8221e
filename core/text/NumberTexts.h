#pragma once

#include "core/files/PixelSize.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace quorvelle {

// "1:15" below an hour, "1:00:00" from an hour on; seconds are rounded, halves away from zero, and
// negative values show 0:00. Values that are not finite or do not fit 64-bit seconds also show 0:00.
QString shortDurationText(double seconds);

// The rounded duration in words in the default locale's language, with hours, minutes and seconds,
// wide unit names and zero units left out ("1 hour, 5 seconds"); "0 seconds" when every unit is zero.
// Negative and unrepresentable values read as zero, as in shortDurationText.
QString durationText(double seconds);

// "4000 by 3000", or "4000 by 3000, becomes 1600 by 1200" when the second size is present and differs.
QString describeSizeChange(const PixelSize& size, const std::optional<PixelSize>& becomes = std::nullopt);

// "4000 × 3000".
QString formatDimensions(std::int64_t width, std::int64_t height);

} // namespace quorvelle
