#pragma once

#include <QImage>
#include <filesystem>
#include <optional>
#include <stop_token>

namespace quorvelle {

// The image of one side of the comparison: the file's first frame, upright, in sRGB with 8 bits per
// sample, scaled down to `longestSide` when one is given. A null image when it cannot be decoded.
// Blocks: call it off the GUI thread.
QImage loadComparisonImage(const std::filesystem::path& path, std::optional<int> longestSide = std::nullopt,
                           std::stop_token stop = {});

} // namespace quorvelle
