#include "core/files/ImageFormat.h"

namespace quorvelle {

namespace {

struct FormatRow {
    ImageFormat format;
    const char* raw;
    const char* extension;
    const char* kind;
};

constexpr std::array<FormatRow, 8> formatRows = {{
    {ImageFormat::jpeg, "jpeg", "jpg", "JPEG"},
    {ImageFormat::png, "png", "png", "PNG"},
    {ImageFormat::heic, "heic", "heic", "HEIC"},
    {ImageFormat::webp, "webp", "webp", "WebP"},
    {ImageFormat::tiff, "tiff", "tiff", "TIFF"},
    {ImageFormat::gif, "gif", "gif", "GIF"},
    {ImageFormat::avif, "avif", "avif", "AVIF"},
    {ImageFormat::jxl, "jxl", "jxl", "JPEG XL"},
}};

const FormatRow& rowOf(ImageFormat format) {
    return formatRows[static_cast<std::size_t>(format)];
}

} // namespace

QString toRaw(ImageFormat format) {
    return QString::fromLatin1(rowOf(format).raw);
}

std::optional<ImageFormat> imageFormatFromRaw(const QString& raw) {
    for (const FormatRow& row : formatRows)
        if (raw == QLatin1String(row.raw))
            return row.format;
    return std::nullopt;
}

QString fileExtension(ImageFormat format) {
    return QString::fromLatin1(rowOf(format).extension);
}

QString kindText(ImageFormat format) {
    return QString::fromLatin1(rowOf(format).kind);
}

} // namespace quorvelle
