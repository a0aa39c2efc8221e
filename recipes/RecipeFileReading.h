#pragma once

#include "core/files/RegularFileReading.h"

#include <QByteArray>
#include <QString>
#include <expected>
#include <filesystem>

namespace quorvelle {

// A failed file-system call: its errno and the system's sentence for it.
struct FileSystemError {
    int code = 0;
    QString description;

    friend bool operator==(const FileSystemError&, const FileSystemError&) = default;

    static FileSystemError fromErrno(int code);
};

// The reason given for a Recipe file that could not be read, in the library listing and on import.
QString unreadableRecipeFileReason();

// Whether a read was refused because the item is no regular file: a folder (EISDIR), a socket (ENXIO
// at open) or a FIFO or device (EINVAL, the reader's refusal).
bool isNotARegularFile(const FileSystemError& error);

// Reads a Recipe file that comes from outside: only a regular file is read (a FIFO, a device or a
// folder is refused before any read, so nothing can block or run forever), and at most one byte more
// than the largest document, so an oversized file is recognised without reading it whole. With
// `refuse`, a link at the path itself is not followed.
std::expected<QByteArray, FileSystemError> readRecipeFileBytes(const std::filesystem::path& path,
                                                               LinkHandling links);

} // namespace quorvelle
