#pragma once

#include <QString>
#include <cstdint>

namespace quorvelle {

// For cjxl and djxl alike.
QString jpegXLErrorMessage(std::int32_t exitStatus, const QString& standardError);

// Where djxl is expected: beside the given cjxl, under the catalog's second JPEG XL executable name.
QString jpegXLDecoderURL(const QString& jpegXLEncoderExecutable);

// MozJPEG's cjpeg.
QString mozJPEGErrorMessage(std::int32_t exitStatus, const QString& standardError);

} // namespace quorvelle
