#pragma once

#include "core/files/PixelSize.h"

#include <cstdint>
#include <optional>

namespace quorvelle {

// The frame size a video conversion predicts, exactly as FFmpeg's scale filter of the conversion makes
// it: without a bound the size made even (odd sides lose a pixel); with a long-side bound L, fitted
// within L × L keeping the aspect ratio, each side rounded down to even, never larger.
// A size with a side of zero or less, or a bound of zero or less, gives no prediction; products are
// computed wide, so no size can overflow.
std::optional<PixelSize> scaledVideoSize(PixelSize source, std::optional<std::int64_t> longSideBound);

} // namespace quorvelle
