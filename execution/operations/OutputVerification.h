#pragma once

#include "core/files/ImageFormat.h"
#include "core/files/PixelSize.h"

#include <QString>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <variant>

namespace quorvelle {

// The ways a tool's output can fail its check, each with its sentence.
struct OutputVerificationFailure {
    struct NoOutputFile {
        friend bool operator==(const NoOutputFile&, const NoOutputFile&) = default;
    };
    struct EmptyOutput {
        friend bool operator==(const EmptyOutput&, const EmptyOutput&) = default;
    };
    struct UnreadableImage {
        friend bool operator==(const UnreadableImage&, const UnreadableImage&) = default;
    };
    struct OutOfMemory { // reading it back could not get the memory or threads it needed
        friend bool operator==(const OutOfMemory&, const OutOfMemory&) = default;
    };
    struct TooManyOpenFiles { // reading it back could not open it: the limit on open files
        friend bool operator==(const TooManyOpenFiles&, const TooManyOpenFiles&) = default;
    };
    struct FormatMismatch {
        ImageFormat expected;
        std::optional<ImageFormat> actual;
        friend bool operator==(const FormatMismatch&, const FormatMismatch&) = default;
    };
    struct DimensionMismatch {
        PixelSize expected;
        std::optional<PixelSize> actual;
        friend bool operator==(const DimensionMismatch&, const DimensionMismatch&) = default;
    };
    using Kind = std::variant<NoOutputFile, EmptyOutput, UnreadableImage, OutOfMemory, TooManyOpenFiles,
                              FormatMismatch, DimensionMismatch>;

    Kind kind;

    friend bool operator==(const OutputVerificationFailure&, const OutputVerificationFailure&) = default;

    QString message() const;
};

// Checks a file a tool wrote: it exists, holds bytes (unless `allowEmpty`), and, when a format or a
// pixel size is expected, reads back as an image of exactly that format and displayed size. Success
// carries the file's size in bytes. Pure apart from reading the file.
std::expected<std::int64_t, OutputVerificationFailure>
verifyOutput(const std::filesystem::path& path, std::optional<ImageFormat> expectedFormat,
             std::optional<PixelSize> expectedPixelSize, bool allowEmpty);

// What a converted image lost of the image it was made from. Real transparency counts, not an
// alpha channel: an encoder may rightly drop a channel that is opaque everywhere, so only when the
// output's format keeps alpha, the output has none and the input has one is the input's alpha read.
struct ImageContentLoss {
    bool transparency = false;
    bool colorProfile = false; // the input embeds one and the output, of a format that can, does not

    friend bool operator==(const ImageContentLoss&, const ImageContentLoss&) = default;
};

// Compares a tool's image output with its input; what cannot be read counts as not lost.
ImageContentLoss imageContentLoss(const std::filesystem::path& input, const std::filesystem::path& output);

} // namespace quorvelle
