#pragma once

#include <optional>

namespace quorvelle {

// Whether the JPEG XL file open for reading on `fileDescriptor` was encoded losslessly, from its
// container boxes and codestream headers: true or false, or nothing when it cannot be decided. A file
// that carries JPEG reconstruction data is never lossless. Reads at most 12 + 256 × 16 + 4,096 bytes
// with positioned reads, so the descriptor's offset does not matter.
std::optional<bool> jpegXLIsLossless(int fileDescriptor);

} // namespace quorvelle
