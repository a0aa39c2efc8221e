/*
 * Keeps the texts of each image format in one table row and answers every lookup from it, so a new
 * format needs a row here as well as an enum case.
 */
#include "core/files/ImageFormat.h"

#include "core/text/EnumTable.h"

namespace quorvelle {

namespace {

struct FormatRow {
    ImageFormat value;
    // Also what qHash hashes and imageFormatFromRaw looks up, so changing one cuts off values
    // stored under the old text.
    const char* raw;
    const char* name; // the kind text
    // Held without the leading dot.
    const char* extension;
};

constexpr auto formats = enumTable<FormatRow>({
    {ImageFormat::jpeg, "jpeg", "JPEG", "jpg"},
    {ImageFormat::png, "png", "PNG", "png"},
    {ImageFormat::heic, "heic", "HEIC", "heic"},
    {ImageFormat::webp, "webp", "WebP", "webp"},
    {ImageFormat::tiff, "tiff", "TIFF", "tiff"},
    {ImageFormat::gif, "gif", "GIF", "gif"},
    {ImageFormat::avif, "avif", "AVIF", "avif"},
    {ImageFormat::jxl, "jxl", "JPEG XL", "jxl"},
});

} // namespace

QString toRaw(ImageFormat format) {
    return rawOf(formats, format);
}

std::optional<ImageFormat> imageFormatFromRaw(const QString& raw) {
    return caseFromRaw(formats, raw);
}

QString fileExtension(ImageFormat format) {
    return QString::fromLatin1(rowOf(formats, format).extension);
}

QString kindText(ImageFormat format) {
    return displayNameOf(formats, format);
}

} // namespace quorvelle
