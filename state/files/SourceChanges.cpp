#include "state/files/SourceChanges.h"

#include "core/files/FileTimes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorvelle {

namespace {

// The source's status as the queue reads it; nothing when there is nothing at the path.
std::optional<struct statx> statusOf(const std::filesystem::path& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_SIZE | STATX_INO | STATX_MTIME, &info) != 0)
        return std::nullopt;
    return info;
}

bool isGone(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

} // namespace

QString movedOrDeletedSentence() {
    return QStringLiteral("This file was moved or deleted.");
}

bool isChangedOnDisk(const InputFile& file) {
    const auto now = statusOf(file.sourceURL);
    if (!now)
        return file.identity.has_value(); // gone, or a file that was never there still is not
    const bool isRegular = (now->stx_mask & STATX_TYPE) && S_ISREG(now->stx_mode);
    if (!isRegular || !(now->stx_mask & STATX_INO))
        return file.identity.has_value();
    if (!file.identity || *file.identity != fileIdentity(*now))
        return true;
    if ((now->stx_mask & STATX_SIZE) && file.byteCount != static_cast<std::int64_t>(now->stx_size))
        return true;
    const std::optional<QDateTime> modified =
        (now->stx_mask & STATX_MTIME) ? dateFromFileTime(now->stx_mtime) : std::nullopt;
    return file.facts.modificationDate != modified;
}

InputFile readAgain(const InputFile& file) {
    if (isGone(file.sourceURL)) {
        InputFile gone = file;
        gone.byteCount.reset();
        gone.identity.reset();
        gone.facts = FileFacts{};
        gone.status = FileStatus::failed(movedOrDeletedSentence());
        return gone;
    }
    InputFile fresh = InputFile::initFromURL(file.sourceURL);
    fresh.id = file.id;
    // The path is the one the queue holds (a link was resolved when it was added), so its key is too.
    fresh.identityKey = file.identityKey;
    return fresh;
}

} // namespace quorvelle
