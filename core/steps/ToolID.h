#pragma once

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace quorvelle {

// The ten managed tools, in declaration order. Step kinds name the tools they need with it, so it lives
// with the values; the catalog of their definitions is the execution layer's.
enum class ToolID {
    imageMagick,
    exifTool,
    jpegOptim,
    oxiPng,
    mozJPEG,
    qpdf,
    poppler,
    ffmpeg,
    jpegXL,
    gifski
};

inline constexpr std::array<ToolID, 10> allToolIDs = {
    ToolID::imageMagick, ToolID::exifTool, ToolID::jpegOptim, ToolID::oxiPng, ToolID::mozJPEG,
    ToolID::qpdf,        ToolID::poppler,  ToolID::ffmpeg,    ToolID::jpegXL, ToolID::gifski};

QString toRaw(ToolID tool);
std::optional<ToolID> toolIDFromRaw(const QString& raw);

// The name a person reads ("ImageMagick", "JPEG XL"); Recipe summaries need it without the catalog.
QString toolDisplayName(ToolID tool);

// Stable listing order of tools elsewhere in the system: ascending by raw value.
bool toolRawLess(ToolID a, ToolID b);
std::vector<ToolID> sortedByRawValue(std::vector<ToolID> tools);

} // namespace quorvelle
