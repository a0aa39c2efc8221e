#pragma once

#include <optional>

namespace quorvelle {

// What a JPEG XL file's container boxes and codestream headers tell without decoding; each fact is
// absent when it cannot be decided.
struct JPEGXLHeaderFacts {
    // Encoded losslessly. A file that carries JPEG reconstruction data is never lossless.
    std::optional<bool> isLossless;
    // The image metadata announces an animation (more than one frame is shown over time).
    std::optional<bool> isAnimated;

    friend bool operator==(const JPEGXLHeaderFacts&, const JPEGXLHeaderFacts&) = default;
};

// Reads the facts of the JPEG XL file open for reading on `fileDescriptor`. Reads at most
// 12 + 256 × 16 + 4,096 bytes with positioned reads, so the descriptor's offset does not matter.
JPEGXLHeaderFacts readJPEGXLHeaderFacts(int fileDescriptor);

} // namespace quorvelle
