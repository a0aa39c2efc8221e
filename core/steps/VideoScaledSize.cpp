#include "core/steps/VideoScaledSize.h"

#include <algorithm>

namespace quorvelle {

namespace {

std::int64_t even(std::int64_t value) {
    return value - value % 2;
}

} // namespace

std::optional<PixelSize> scaledVideoSize(PixelSize source, std::optional<std::int64_t> longSideBound) {
    const std::int64_t w = source.width;
    const std::int64_t h = source.height;
    if (w <= 0 || h <= 0 || (longSideBound && *longSideBound <= 0))
        return std::nullopt;
    if (!longSideBound)
        return PixelSize{even(w), even(h)};
    const std::int64_t bound = *longSideBound;
    const std::int64_t hb = std::min(bound, h);
    const std::int64_t wb = std::min(bound, w);
    // As FFmpeg's scale filter fits within the bound: the side that goes with the other's bound,
    // rounded to the nearest pixel (halves up), the smaller of the two kept, then each side rounded
    // down to an even number.
    __extension__ typedef __int128 Wide;
    const auto rescaled = [](Wide a, Wide b, Wide c) { return (a * b + c / 2) / c; };
    const Wide width = std::min<Wide>(wb, rescaled(hb, w, h));
    const Wide height = std::min<Wide>(hb, rescaled(wb, h, w));
    return PixelSize{even(static_cast<std::int64_t>(width)), even(static_cast<std::int64_t>(height))};
}

} // namespace quorvelle
