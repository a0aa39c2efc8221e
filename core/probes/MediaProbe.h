#pragma once

#include "core/files/PixelSize.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorvelle {

struct VideoProbeResult {
    std::optional<PixelSize> pixelSize; // display size of the first video track that has one
    std::optional<double> duration;     // seconds; absent when not positive or not finite
    bool hasAudio = false;
    bool sizeIsStored = false; // frames are coded at the display size before rotation; false without a size

    friend bool operator==(const VideoProbeResult&, const VideoProbeResult&) = default;
};

struct AudioProbeResult {
    std::optional<double> duration;

    friend bool operator==(const AudioProbeResult&, const AudioProbeResult&) = default;
};

std::size_t qHash(const VideoProbeResult& result, std::size_t seed = 0);
std::size_t qHash(const AudioProbeResult& result, std::size_t seed = 0);

// Nothing when the file cannot be read as media or has no video track; cover art is not a video
// track. Never logs; reads a bounded amount of the file.
std::optional<VideoProbeResult> probeVideo(const std::filesystem::path& path);

// Nothing when the file cannot be read as media or has no audio track.
std::optional<AudioProbeResult> probeAudio(const std::filesystem::path& path);

// A track's natural size turned by the linear part (a, b, c, d) of its display transform, both sides
// made positive and rounded half away from zero; nothing when a side is below 1 or not a usable number.
std::optional<PixelSize> transformedDisplaySize(double naturalWidth, double naturalHeight,
                                                const std::array<double, 4>& transform);

} // namespace quorvelle
