#include "core/steps/ToolID.h"

#include <algorithm>

namespace quorvelle {

namespace {

constexpr std::array<const char*, 10> toolRawValues = {"imageMagick", "exifTool", "jpegOptim", "oxiPng",
                                                       "mozJPEG",     "qpdf",     "poppler",   "ffmpeg",
                                                       "jpegXL",      "gifski"};

constexpr std::array<const char*, 10> toolDisplayNames = {"ImageMagick", "ExifTool", "jpegoptim", "oxipng",
                                                          "MozJPEG",     "qpdf",     "Poppler",   "FFmpeg",
                                                          "JPEG XL",     "gifski"};

} // namespace

QString toRaw(ToolID tool) {
    return QString::fromLatin1(toolRawValues[static_cast<std::size_t>(tool)]);
}

std::optional<ToolID> toolIDFromRaw(const QString& raw) {
    for (std::size_t i = 0; i < toolRawValues.size(); ++i)
        if (raw == QLatin1String(toolRawValues[i]))
            return static_cast<ToolID>(i);
    return std::nullopt;
}

QString toolDisplayName(ToolID tool) {
    return QString::fromLatin1(toolDisplayNames[static_cast<std::size_t>(tool)]);
}

bool toolRawLess(ToolID a, ToolID b) {
    return toRaw(a) < toRaw(b);
}

std::vector<ToolID> sortedByRawValue(std::vector<ToolID> tools) {
    std::sort(tools.begin(), tools.end(), toolRawLess);
    return tools;
}

} // namespace quorvelle
