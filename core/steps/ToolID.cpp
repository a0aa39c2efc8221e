/*
 * Gives external tools a stored string and a display name, and sorts tool lists by the stored
 * string.
 */
#include "core/steps/ToolID.h"

#include "core/text/EnumTable.h"

#include <algorithm>

namespace quorvelle {

namespace {

// The two columns can differ in case, as in "oxiPng" and "oxipng", so they aren't interchangeable
// in lookups.
constexpr auto toolCases = enumTable<ToolID>({
    {ToolID::imageMagick, "imageMagick", "ImageMagick"},
    {ToolID::exifTool, "exifTool", "ExifTool"},
    {ToolID::jpegOptim, "jpegOptim", "jpegoptim"},
    {ToolID::oxiPng, "oxiPng", "oxipng"},
    {ToolID::mozJPEG, "mozJPEG", "MozJPEG"},
    {ToolID::qpdf, "qpdf", "qpdf"},
    {ToolID::poppler, "poppler", "Poppler"},
    {ToolID::ffmpeg, "ffmpeg", "FFmpeg"},
    {ToolID::jpegXL, "jpegXL", "JPEG XL"},
    {ToolID::gifski, "gifski", "gifski"},
});

} // namespace

QString toRaw(ToolID tool) {
    return rawOf(toolCases, tool);
}

std::optional<ToolID> toolIDFromRaw(const QString& raw) {
    return caseFromRaw(toolCases, raw);
}

QString toolDisplayName(ToolID tool) {
    return displayNameOf(toolCases, tool);
}

// Compares case-sensitively by character code, independent of locale and enum order: "jpegOptim"
// comes before "jpegXL" because O precedes X.
bool toolRawLess(ToolID a, ToolID b) {
    return toRaw(a) < toRaw(b);
}

// Sorts its own copy, so the caller's list keeps its order; duplicates stay.
std::vector<ToolID> sortedByRawValue(std::vector<ToolID> tools) {
    std::sort(tools.begin(), tools.end(), toolRawLess);
    return tools;
}

} // namespace quorvelle
