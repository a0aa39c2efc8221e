#pragma once

#include "core/files/FileFacts.h"
#include "core/files/FileIdentity.h"
#include "core/files/FileKind.h"
#include "core/files/FileStatus.h"
#include "core/files/SharedPath.h"

#include <QMimeType>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorvelle {

// One queued file.
struct InputFile {
    QUuid id; // fresh for every input
    // The file to read, as an absolute path holding the name's bytes exactly as on disk (they need not
    // be UTF-8): open it through this path, never through displayName or another text form. It is the
    // path as given, or its link target when the last component was a symbolic link.
    SharedPath sourceURL;
    QString identityKey; // DuplicateFilter::identityKey of sourceURL
    // The last component of sourceURL, extension included, for showing; bytes that are not UTF-8
    // appear as U+FFFD. Outputs are named after namingName().
    QString displayName;
    // The type the MIME database gives the name (inode/directory for a folder, the inode type for
    // other special files); absent when the file could not be read or the name has no known type.
    std::optional<QMimeType> contentType;
    FileKind fileKind;
    std::optional<std::int64_t> byteCount; // size of a regular file; absent otherwise or when unread
    // The regular file the source's path led to when the input was made; a run refuses another one.
    std::optional<FileIdentity> identity;
    FileFacts facts;
    FileStatus status;

    InputFile() = default;
    InputFile(const InputFile&) = default;
    InputFile& operator=(const InputFile&) = default;
    // QMimeType's move is not declared noexcept though it cannot throw; without these, a vector of
    // files copies every file (its paths and texts) each time it grows or closes a gap.
    InputFile(InputFile&&) noexcept = default;
    InputFile& operator=(InputFile&&) noexcept = default;

    friend bool operator==(const InputFile&, const InputFile&) = default;

    // Never fails: whatever cannot be read is left absent. A link in the last component is resolved;
    // links further up are left to the identity key. Reads the file system synchronously.
    static InputFile initFromURL(const std::filesystem::path& url);

    // The name outputs are named after: the last component of sourceURL as a key text
    // (core/text/PathNames.h), so bytes that are not UTF-8 reach the output's name as they are; the
    // display name when sourceURL does not end in it.
    QString namingName() const;

    // The kind column: the image format's name, else the type's description with a capital first
    // letter, else the upper-cased extension, else "Unknown".
    QString kindText() const;
    // "1 page" or "N pages" for a PDF whose page count is known.
    std::optional<QString> pageCountText() const;
    // Duration and display size of a video or audio file, "1:15 · 1920×1080"; nothing when neither
    // is known.
    std::optional<QString> mediaDetailText() const;
};

std::size_t qHash(const InputFile& input, std::size_t seed = 0);

} // namespace quorvelle
