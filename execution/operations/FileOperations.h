#pragma once

#include "core/files/FileIdentity.h"

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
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

// The item at the path itself (a link is not followed): its type and permission bits, its size, which
// file it is and when it was last modified (absent when not known).
struct ItemStatus {
    mode_t mode = 0;
    std::int64_t byteCount = 0;
    FileIdentity identity;
    std::optional<QDateTime> modificationDate;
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

// An output folder held open while a file's result is made and placed. Results are placed relative to
// it, so a link or another folder put at its path afterwards never receives them; before each placement
// the path is asked whether it still names this folder.
class OutputFolder {
public:
    // Opens the folder at the path without following a link there: a link or a file at the path fails
    // with ENOTDIR (or ELOOP), nothing there with ENOENT.
    static std::expected<OutputFolder, FileOperationError> open(const std::filesystem::path& folder);

    OutputFolder(OutputFolder&& other) noexcept;
    OutputFolder& operator=(OutputFolder&& other) noexcept;
    OutputFolder(const OutputFolder&) = delete;
    ~OutputFolder();

    enum class Place {
        same,     // the path still names this folder
        removed,  // nothing is at the path any more
        replaced, // a link, a file or another folder is there now
    };
    Place place() const;

    const std::filesystem::path& path() const { return m_path; }
    int descriptor() const { return m_descriptor; }
    FileIdentity identity() const {
        return {static_cast<std::uint64_t>(m_device), static_cast<std::uint64_t>(m_inode)};
    }

private:
    OutputFolder(std::filesystem::path path, int descriptor, dev_t device, ino_t inode);

    std::filesystem::path m_path;
    int m_descriptor = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// True when anything, a dangling link included, is in the folder under that name.
bool itemExists(const OutputFolder& folder, const std::filesystem::path& name);

// Told the name of the visible partial file a move is about to make in the destination folder (on a
// file system without unnamed files), before it is made.
using PartialNotice = std::function<void(const std::filesystem::path& name)>;

// moveWithoutReplacing into the held folder under `name`, whatever its path names by now.
std::expected<void, FileOperationError> moveWithoutReplacing(const std::filesystem::path& from,
                                                             const OutputFolder& folder,
                                                             const std::filesystem::path& name,
                                                             const PartialNotice& notice = {});

bool setModificationDate(const OutputFolder& folder, const std::filesystem::path& name,
                         const QDateTime& date);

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
