/*
 * Sorts a file into a kind by its MIME type. classifyFileKind settles packages and folders first,
 * then takes the given type or looks one up from the extension, and mediaKind turns it into a
 * kind. contentTypeForFileName uses mediaKind as well, to choose between types that claim the same
 * name.
 */
#include "core/files/FileClassification.h"

#include "core/text/PathNames.h"

#include <QMimeDatabase>
#include <algorithm>
#include <array>

namespace quorvelle {

namespace {

struct FormatType {
    const char* name;
    ImageFormat format;
};

// The database files HEIC under image/heif (image/heic is an alias), so both names are tested.
constexpr std::array<FormatType, 9> imageTypes = {{
    {"image/jpeg", ImageFormat::jpeg},
    {"image/png", ImageFormat::png},
    {"image/heic", ImageFormat::heic},
    {"image/heif", ImageFormat::heic},
    {"image/webp", ImageFormat::webp},
    {"image/tiff", ImageFormat::tiff},
    {"image/gif", ImageFormat::gif},
    {"image/avif", ImageFormat::avif},
    {"image/jxl", ImageFormat::jxl},
}};

// Playlists and download descriptors that the database files under audio/ or video/: text that
// points at media, not media a tool can read.
constexpr std::array<const char*, 8> mediaReferenceTypes = {
    "audio/x-mpegurl",    "application/vnd.apple.mpegurl",
    "audio/x-scpls",      "audio/x-ms-asx",
    "audio/x-iriver-pla", "video/vnd.mpegurl",
    "audio/x-amzxml",     "application/x-quicktime-media-link",
};

// The type's own name is tested separately, since allAncestors lists only its parents, direct and
// indirect.
bool conformsToTopLevel(const QMimeType& type, QLatin1String prefix) {
    if (type.name().startsWith(prefix))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(ancestors.begin(), ancestors.end(),
                       [&](const QString& ancestor) { return ancestor.startsWith(prefix); });
}

bool isMediaReference(const QMimeType& type) {
    return std::any_of(mediaReferenceTypes.begin(), mediaReferenceTypes.end(),
                       [&](const char* name) { return type.inherits(QLatin1String(name)); });
}

// Steps 4 to 7 of classification: the kind a type names, or nothing for `other`.
std::optional<FileKind> mediaKind(const QMimeType& type) {
    if (const auto format = imageFormatForContentType(type))
        return FileKind::image(*format);
    if (type.inherits(QStringLiteral("application/pdf")))
        return FileKind::pdf();
    // Must come before the prefix tests: audio/x-mpegurl starts with audio/ and would otherwise
    // count as audio.
    if (isMediaReference(type))
        return std::nullopt;
    if (conformsToTopLevel(type, QLatin1String("video/")))
        return FileKind::video();
    if (conformsToTopLevel(type, QLatin1String("audio/")))
        return FileKind::audio();
    return std::nullopt;
}

} // namespace

std::optional<QMimeType> contentTypeForFileName(const QString& fileName) {
    QList<QMimeType> matches = QMimeDatabase().mimeTypesForFileName(fileName);
    if (matches.isEmpty())
        return std::nullopt;
    // Sorting by name makes the choice independent of the order in which the database returns the
    // matches.
    std::sort(matches.begin(), matches.end(),
              [](const QMimeType& a, const QMimeType& b) { return a.name() < b.name(); });
    const auto media = std::find_if(matches.begin(), matches.end(),
                                    [](const QMimeType& type) { return mediaKind(type).has_value(); });
    const QMimeType chosen = media != matches.end() ? *media : matches.first();
    if (!chosen.isValid() || chosen.isDefault())
        return std::nullopt;
    return chosen;
}

std::optional<ImageFormat> imageFormatForContentType(const QMimeType& type) {
    // These have to be turned away before the loop, where inherits would match a raw type as TIFF.
    // A video/ type refused here can still become a video in mediaKind.
    if (!type.isValid() || type.inherits(QStringLiteral("image/x-dcraw")) ||
        type.name().startsWith(QLatin1String("video/")))
        return std::nullopt;
    // inherits accepts the type itself as well as its descendants, so a subtype of image/png
    // counts as PNG.
    for (const FormatType& candidate : imageTypes)
        if (type.inherits(QLatin1String(candidate.name)))
            return candidate.format;
    return std::nullopt;
}

FileClassification classifyFileKind(const std::optional<QMimeType>& contentType, const QString& fileName,
                                    bool isPackage, bool isFolder) {
    // Tested before isFolder, so an item flagged as both gets the package reason.
    if (isPackage)
        return {FileKind::unsupported(),
                QStringLiteral("Packages are treated as single items and can't be processed.")};
    if (isFolder)
        return {FileKind::unsupported(),
                QStringLiteral("Folders are scanned for files, not processed directly.")};
    std::optional<QMimeType> type = contentType;
    if (!type) {
        // Only the extension reaches the database: "Photo.JPG" is looked up as "file.jpg", and the
        // rest of the name has no say. Without an extension the type stays absent and the result
        // is other.
        const QString extension = pathExtension(fileName).toLower();
        if (!extension.isEmpty())
            type = contentTypeForFileName(QStringLiteral("file.") + extension);
    }
    if (type && type->isValid())
        if (const auto kind = mediaKind(*type))
            return {*kind, std::nullopt};
    return {FileKind::other(), std::nullopt};
}

} // namespace quorvelle
