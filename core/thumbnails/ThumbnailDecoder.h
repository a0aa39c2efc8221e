#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvelle {

// A small picture of a file's content: 8-bit RGBA pixels with straight alpha, rows packed (width × 4
// bytes each), upright.
struct ThumbnailPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    friend bool operator==(const ThumbnailPixels&, const ThumbnailPixels&) = default;
};

// A picture of the file that covers a side × side square: scaled so its shorter side is `side` pixels
// (a smaller source is not enlarged), proportions kept. Images of the formats we read (the first frame
// or page), a PDF's first page and a frame near the start of a video; nothing for anything else, for a
// file that cannot be read, a locked PDF, an image too large to decode within a pixel budget (one whose
// format shrinks while loading may be far larger), when memory runs out, or when stopped. Blocking:
// call it off the GUI thread.
std::optional<ThumbnailPixels> decodeThumbnail(const std::filesystem::path& path, int side,
                                               std::stop_token stop = {});

} // namespace quorvelle
