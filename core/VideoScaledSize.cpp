/*
 * Fits a video's size within an optional long-side bound, keeping its proportions to the nearest
 * even size and never enlarging it.
 */
#include "core/VideoScaledSize.h"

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
    // The side that goes with the other's bound, rounded to the nearest even number (halves up).
    __extension__ typedef __int128 Wide;
    // For 1920x1080 and a bound of 1280, hb is 1080 and wb is 1280, so m is 1920 and t is 720; the
    // minimums give 1280x720. The 128-bit type keeps the products from overflowing.
    const Wide m = 2 * ((Wide(w) * hb + h) / (Wide(2) * h));
    const Wide t = 2 * ((Wide(h) * wb + w) / (Wide(2) * w));
    return PixelSize{even(static_cast<std::int64_t>(std::min<Wide>(wb, m))),
                     even(static_cast<std::int64_t>(std::min<Wide>(hb, t)))};
}

} // namespace quorvelle
