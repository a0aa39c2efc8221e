#include "core/steps/GIFEncoding.h"

#include "core/text/ProgressPercent.h"

#include <QHashFunctions>
#include <algorithm>
#include <cmath>

namespace quorvelle {

std::int64_t GIFEncoding::gifskiQuality(double quality) {
    // The quality percent of every other encoder, but a quality that is no number keeps gifski's default.
    return std::isfinite(quality) ? progressPercent(quality) : 90;
}

std::int64_t GIFEncoding::boundedFrameRate(std::int64_t frameRate) {
    return std::clamp<std::int64_t>(frameRate, 1, 50);
}

std::int64_t GIFEncoding::boundedLongSide(std::int64_t longSide) {
    const std::int64_t bounded = std::clamp<std::int64_t>(longSide, 32, 1920);
    return bounded - bounded % 2;
}

std::size_t qHash(const GIFEncoding& encoding, std::size_t seed) {
    return qHashMulti(seed, encoding.quality, encoding.frameRate, encoding.longSide);
}

} // namespace quorvelle
