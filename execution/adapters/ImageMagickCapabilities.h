#pragma once

#include "core/files/ImageFormat.h"

#include <QString>
#include <optional>
#include <set>

namespace quorvelle {

// What the installed ImageMagick build is and which of our image formats it can write, read from
// the outputs of `magick --version` and `magick -list format`.
struct ImageMagickCapabilities {
    QString version;
    std::set<ImageFormat> writableFormats; // never holds jxl: JPEG XL is written by cjxl

    friend bool operator==(const ImageMagickCapabilities&, const ImageMagickCapabilities&) = default;

    // The word after "ImageMagick" on the first line that has one.
    static std::optional<QString> parseVersion(const QString& versionOutput);
    static std::set<ImageFormat> parseWritableFormats(const QString& formatListOutput);

    // Both outputs read together; the version is "unknown" when the output names none.
    static ImageMagickCapabilities fromOutputs(const QString& versionOutput, const QString& formatListOutput);
};

} // namespace quorvelle
