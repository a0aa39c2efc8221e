#pragma once

#include <QHashFunctions>
#include <QString>
#include <array>
#include <optional>

namespace quorvelle {

// The image formats the system recognises, in classification order.
enum class ImageFormat { jpeg, png, heic, webp, tiff, gif, avif, jxl };

inline constexpr std::array<ImageFormat, 8> allImageFormats = {
    ImageFormat::jpeg, ImageFormat::png, ImageFormat::heic, ImageFormat::webp,
    ImageFormat::tiff, ImageFormat::gif, ImageFormat::avif, ImageFormat::jxl};

// What the image steps say they read: every format above.
inline constexpr const char* imageInputsDescription = "JPEG, PNG, HEIC, WebP, AVIF, JPEG XL, TIFF, GIF";

QString toRaw(ImageFormat format);
std::optional<ImageFormat> imageFormatFromRaw(const QString& raw);

// The extension written for a file of this format ("jpg" for JPEG).
QString fileExtension(ImageFormat format);

// The kind text shown in the file list ("JPEG XL").
QString kindText(ImageFormat format);

// Hashed by raw value, like its stored form.
inline std::size_t qHash(ImageFormat format, std::size_t seed = 0) {
    return qHash(toRaw(format), seed);
}

} // namespace quorvelle
