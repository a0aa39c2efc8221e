#pragma once

#include "core/files/PixelSize.h"

#include <QDateTime>
#include <cstdint>
#include <optional>

namespace quorvelle {

// What is known about a file beyond its name; absent means not known. Filled by the probes, except
// the two dates, which come from the file system when the input is made.
struct FileFacts {
    std::optional<PixelSize> pixelSize; // as displayed: orientation applied, or a video's display size
    std::optional<std::int64_t> frameCount;
    std::optional<bool> hasAlpha;
    std::optional<std::int64_t> orientation; // stored tag, 1 to 8 as in TIFF and EXIF, kept as read
    std::optional<std::int64_t> pageCount;
    std::optional<bool> isPasswordProtected;
    std::optional<double> duration; // seconds, positive and finite when present
    std::optional<bool> hasAudio;
    std::optional<bool> videoSizeIsStored;
    std::optional<bool> isLosslessJPEGXL;
    std::optional<QDateTime> creationDate;     // UTC
    std::optional<QDateTime> modificationDate; // UTC

    friend bool operator==(const FileFacts&, const FileFacts&) = default;
};

std::size_t qHash(const FileFacts& facts, std::size_t seed = 0);

} // namespace quorvelle
