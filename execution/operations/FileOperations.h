#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>

namespace quorvelle {

// File-system steps of the per-file run. None of them ever replaces an existing item, and none
// follows a link it is asked to create or remove.

struct FileOperationError {
    int code = 0;                    // errno of the failing call
    QString description;             // the system's sentence, with the path it concerns
    bool isPermissionDenied() const; // EACCES, EPERM or EROFS: "not writable" to the user
};

// True when anything, a dangling link included, is at the path.
bool itemExists(const std::filesystem::path& path);

// Creates "Quorvelle-" + a fresh upper-case UUID in the temporary folder with mode 0700. The folder
// must not exist beforehand.
std::expected<std::filesystem::path, FileOperationError>
createWorkFolder(const std::filesystem::path& temporaryFolder);

// Copies the file's bytes into a new regular file at `to` (created exclusively, owned and writable by
// the user whatever the source's mode), so in-place tools can rewrite it.
std::expected<void, FileOperationError> copyFileExclusive(const std::filesystem::path& from,
                                                          const std::filesystem::path& to);

// Moves `from` to `to` without ever replacing an item at `to`, also across file systems (copied to a
// hidden temporary name beside `to`, linked into place without replacing, then the temporary and the
// original removed).
std::expected<void, FileOperationError> moveWithoutReplacing(const std::filesystem::path& from,
                                                             const std::filesystem::path& to);

// Removes a folder and everything in it; links inside are removed, never followed. Errors ignored.
void removeTree(const std::filesystem::path& path) noexcept;

// The size of the file at the path, or nothing when it cannot be read.
std::optional<std::int64_t> regularFileSize(const std::filesystem::path& path);

bool setModificationDate(const std::filesystem::path& path, const QDateTime& date);

// The platform's temporary folder.
std::filesystem::path temporaryFolder();

} // namespace quorvelle
