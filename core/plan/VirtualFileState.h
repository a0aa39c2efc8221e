#pragma once

#include "core/files/ImageFormat.h"
#include "core/files/PixelSize.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace quorvelle {

struct InputFile;

// The PDF part of a simulated file.
struct PDFState {
    std::optional<std::int64_t> pageCount;
    bool isLocked = false; // password-protected

    friend bool operator==(const PDFState&, const PDFState&) = default;
};

// The video part of a simulated file.
struct VideoState {
    std::optional<double> duration; // seconds
    std::optional<bool> hasAudio;
    // The frame size an earlier video step set; absent at the start, where the file's pixelSize applies.
    std::optional<PixelSize> pixelSize;
    // Whether a frame size can be predicted for this video at all.
    bool sizeIsPredictable = false;

    friend bool operator==(const VideoState&, const VideoState&) = default;
};

// The audio part of a simulated file.
struct AudioState {
    std::optional<double> duration; // seconds

    friend bool operator==(const AudioState&, const AudioState&) = default;
};

// The predicted state of a file after the steps so far. Appliers take one and return the next.
struct VirtualFileState {
    QString stem;                      // output name without its extension
    QString fileExtension;             // without the dot; may be empty
    std::optional<ImageFormat> format; // absent for anything that is not an image
    std::optional<PDFState> pdf;
    std::optional<VideoState> video;
    std::optional<AudioState> audio;
    std::optional<PixelSize> pixelSize;
    std::optional<bool> hasAlpha;
    std::optional<std::int64_t> frameCount;
    // Known only while no step has rewritten the content.
    std::optional<std::int64_t> exactByteCount;
    bool orientationNormalized = true; // pixels stored upright; no orientation tag to honour
    bool isLosslessSourceJPEGXL = false;

    friend bool operator==(const VirtualFileState&, const VirtualFileState&) = default;

    // The first state of a queued file, from its name, kind, byte count and facts.
    static VirtualFileState initFromInputFile(const InputFile& input);

    // stem + "." + fileExtension, or the stem alone when the extension is empty.
    QString fileName() const;
};

std::size_t qHash(const PDFState& state, std::size_t seed = 0);
std::size_t qHash(const VideoState& state, std::size_t seed = 0);
std::size_t qHash(const AudioState& state, std::size_t seed = 0);
std::size_t qHash(const VirtualFileState& state, std::size_t seed = 0);

} // namespace quorvelle
