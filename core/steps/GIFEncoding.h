#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvelle {

// How gifski encodes an animated GIF: the payload of the encodeGIF step and of the gifski operation.
struct GIFEncoding {
    double quality = 0.9;        // 0 to 1
    std::int64_t frameRate = 12; // frames per second
    std::int64_t longSide = 640; // the GIF's longest side in pixels

    friend bool operator==(const GIFEncoding&, const GIFEncoding&) = default;

    // gifski's --quality, 1 to 100: 90 for a non-finite quality, 1 up to 0.01, otherwise the capped
    // fraction as a percent rounded half away from zero.
    static std::int64_t gifskiQuality(double quality);
    // 1 to 50 frames per second.
    static std::int64_t boundedFrameRate(std::int64_t frameRate);
    // 32 to 1920 pixels, rounded down to an even number.
    static std::int64_t boundedLongSide(std::int64_t longSide);
};

std::size_t qHash(const GIFEncoding& encoding, std::size_t seed = 0);

} // namespace quorvelle
