#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <sys/types.h>

namespace quorvelle {

// File-system steps of the per-file run. None of them ever replaces an existing item, and none
// follows a link it is asked to create or remove.

struct FileOperationError {
    int code = 0;                    // errno of the failing call
    QString description;             // the system's sentence, with the path it concerns
    bool isPermissionDenied() const; // EACCES, EPERM or EROFS: "not writable" to the user
    bool isNoSpace() const;          // ENOSPC: "The disk is full." to the user
};

// True when the file system holding the folder has less room left than one write of a tool's needs
// (1 MiB): a tool that failed there, or left an empty file, ran out of space. Tools do not all say so
// (jpegoptim and ExifTool only report a failed write; qpdf exits 0 and leaves an empty file).
bool hasNoRoomLeft(const std::filesystem::path& folder);

// True when anything, a dangling link included, is at the path.
bool itemExists(const std::filesystem::path& path);

// The item at the path itself (a link is not followed): its type and permission bits and its size.
struct ItemStatus {
    mode_t mode = 0;
    std::int64_t byteCount = 0;
};

// The status of the item at the path, or nothing when there is none.
std::optional<ItemStatus> itemStatus(const std::filesystem::path& path);

// Creates "Quorvelle-" + a fresh upper-case UUID in the temporary folder with mode 0700. The folder
// must not exist beforehand.
std::expected<std::filesystem::path, FileOperationError>
createWorkFolder(const std::filesystem::path& temporaryFolder);

// Creates the folder and whichever of its parents are missing, with the default mode; an existing
// folder is success.
std::expected<void, FileOperationError> createFolderWithParents(const std::filesystem::path& folder);

// Copies the bytes of the regular file at `from` (a link, pipe or device there is refused without
// waiting) into a new regular file at `to` (created exclusively, owned and writable by the user
// whatever the source's mode), so in-place tools can rewrite it.
std::expected<void, FileOperationError> copyFileExclusive(const std::filesystem::path& from,
                                                          const std::filesystem::path& to);

// Gives the regular file at the path (never a link) the permission bits, as far as the umask allows.
std::expected<void, FileOperationError> setPermissionsWithinUmask(const std::filesystem::path& path,
                                                                  mode_t permissions);

// Moves `from` to `to` without ever replacing an item at `to`. Across file systems the bytes go into
// an unnamed file in `to`'s folder, are flushed to disk and only then get their name, so a crash
// leaves either nothing or the whole file; a file system without unnamed files gets a hidden
// temporary name instead. The mode is kept.
std::expected<void, FileOperationError> moveWithoutReplacing(const std::filesystem::path& from,
                                                             const std::filesystem::path& to);

// Removes a folder and everything in it; links inside are removed, never followed. Errors ignored.
void removeTree(const std::filesystem::path& path) noexcept;

// The size of the file at the path, or nothing when it cannot be read.
std::optional<std::int64_t> regularFileSize(const std::filesystem::path& path);

bool setModificationDate(const std::filesystem::path& path, const QDateTime& date);

// The program's temporary folder (TemporaryFolder::current()); always absolute.
std::filesystem::path temporaryFolder();

// The process's file-creation mask; the most private one when it cannot be read.
mode_t currentUmask();

} // namespace quorvelle
