#pragma once

#include <QByteArray>
#include <filesystem>
#include <optional>
#include <stop_token>

namespace quorvelle {

// An image's first frame as sRGB pixels, 8 bits per sample, rows packed without padding.
struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 3; // 3 (RGB) or 4 (RGBA, alpha not premultiplied)
    QByteArray pixels;

    friend bool operator==(const DecodedImage&, const DecodedImage&) = default;
};

// Decodes an image file of one of the formats the probes read, upright (its orientation tag applied),
// colour-managed to sRGB, and scaled down so that neither side exceeds `longestSide` when one is given.
// Nothing when the file cannot be decoded or the stop was requested. Never logs; safe from several
// threads at once. Blocks: call it off the GUI thread.
std::optional<DecodedImage> decodeImage(const std::filesystem::path& path,
                                        std::optional<int> longestSide = std::nullopt,
                                        std::stop_token stop = {});

} // namespace quorvelle
