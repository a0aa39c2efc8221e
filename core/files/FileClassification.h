#pragma once

#include "core/files/FileKind.h"

#include <QMimeType>
#include <QString>
#include <optional>

namespace quorvelle {

// Content types are shared-mime-info types. Conformance is QMimeType::inherits; a movie is a video/*
// type, audio an audio/* type, both through the type's ancestors too.

// The type the MIME database gives a file name by its globs alone (the disk is not read). Nothing when
// no glob matches, so the database's default application/octet-stream never appears. When several
// types claim the name equally (".ts" is both a Qt translation and an MPEG transport stream), a type
// that is a media kind wins; otherwise the first by name.
std::optional<QMimeType> contentTypeForFileName(const QString& fileName);

// The image format a type conforms to, testing jpeg, png, heic, heif, webp, tiff, gif, avif, jxl in
// that order. Camera raw types (which the database files under TIFF) and video streams made of image
// frames (Motion JPEG) are not those images.
std::optional<ImageFormat> imageFormatForContentType(const QMimeType& type);

struct FileClassification {
    FileKind kind;
    std::optional<QString> reason; // only for packages and folders

    friend bool operator==(const FileClassification&, const FileClassification&) = default;
};

// The kind of a file from its content type, or, when that is absent, from the type of its lower-cased
// extension. Packages and folders are unsupported with a reason. Playlists are not audio or video.
FileClassification classifyFileKind(const std::optional<QMimeType>& contentType, const QString& fileName,
                                    bool isPackage, bool isFolder);

} // namespace quorvelle
