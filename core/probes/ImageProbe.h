#pragma once

#include "core/files/ImageFormat.h"
#include "core/files/PixelSize.h"

#include <QString>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

namespace quorvelle {

// The facts of one image file, read from its headers without decoding pixels. Absent means not known,
// never false or zero.
struct ImageProbeResult {
    std::optional<PixelSize> pixelSize;     // as displayed: the orientation applied
    std::optional<std::int64_t> frameCount; // at least 1 in every returned result; 2 or more: animated
    std::optional<bool> hasAlpha;
    std::optional<std::int64_t> orientation; // the stored tag, passed through as read
    std::optional<ImageFormat> format;       // absent when none of the eight formats
    std::optional<bool> isLosslessJPEGXL;    // only ever present for JPEG XL
    std::optional<bool> hasColorProfile;     // an embedded ICC profile

    friend bool operator==(const ImageProbeResult&, const ImageProbeResult&) = default;
};

std::size_t qHash(const ImageProbeResult& result, std::size_t seed = 0);

// Why an image could not be read: the file itself, or a memory or thread allocation that failed
// while reading it, or the limit on open files, which say nothing about the file.
enum class ImageReadFailure { unreadable, outOfMemory, tooManyOpenFiles };

// The sentence for a file whose reading or processing could not get the memory it needs.
QString notEnoughMemorySentence();

// The sentence for a file that could not open what it needs within the system's limit on open files.
QString openFilesLimitSentence();

// Nothing when the file cannot be read as an image at all. Never logs; safe to call from several
// threads at once.
std::optional<ImageProbeResult> probeImage(const std::filesystem::path& path);

// As probeImage, telling a failed allocation or the limit on open files from a file that is no image.
std::expected<ImageProbeResult, ImageReadFailure> probeImageFile(const std::filesystem::path& path);

// Whether any pixel of the file's first image is less than opaque: false without an alpha channel,
// nothing when it cannot be read. Decodes the alpha channel, so it is for the rare check that needs
// real transparency rather than the presence of a channel.
std::optional<bool> imageHasTransparentPixels(const std::filesystem::path& path);

} // namespace quorvelle
