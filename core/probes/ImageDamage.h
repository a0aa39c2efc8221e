#pragma once

#include <filesystem>
#include <optional>

namespace quorvelle {

// Whether the file's first image decodes to its last pixel: libvips is told to fail where its loaders
// would otherwise fill a cut or corrupt image with grey and warn. Nothing when the file is no image
// of the formats we read, libvips cannot be started or the decode ran out of memory. Decodes every
// pixel, so it is for explaining a failure, not for every file. Never logs; safe from several threads at
// once.
std::optional<bool> imageDecodesCompletely(const std::filesystem::path& path);

} // namespace quorvelle
