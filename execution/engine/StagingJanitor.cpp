#include "execution/engine/StagingJanitor.h"

#include "core/files/FileTimes.h"
#include "core/services/AppLog.h"
#include "execution/engine/WorkFolderLock.h"
#include "execution/engine/WorkFolderRecord.h"
#include "execution/operations/FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

const fs::path::string_type workFolderPrefix = "Quorvelle-";

// "Quorvelle-" and a UUID in the upper-case 8-4-4-4-12 form the program writes. The temporary folder
// may be the user's home or one of their own folders, where a "Quorvelle-Holiday" is theirs.
bool isWorkFolderName(const fs::path::string_type& name) {
    if (!name.starts_with(workFolderPrefix) || name.size() != workFolderPrefix.size() + 36)
        return false;
    for (std::size_t index = 0; index < 36; ++index) {
        const char character = name[workFolderPrefix.size() + index];
        const bool hyphen = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hexDigit =
            (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F');
        if (hyphen ? character != '-' : !hexDigit)
            return false;
    }
    return true;
}

// Links resolved and "." and ".." removed; empty when the path cannot be resolved.
fs::path canonicalOrEmpty(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    return error ? fs::path() : resolved.lexically_normal();
}

QString displayPath(const fs::path& path) {
    return QString::fromLocal8Bit(path.c_str());
}

} // namespace

std::optional<StagingJanitor::EntryFacts> StagingJanitor::examineEntry(const fs::path& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_UID | STATX_BTIME, &info) !=
        0)
        return std::nullopt;
    if (!(info.stx_mask & STATX_TYPE) || !(info.stx_mask & STATX_UID))
        return std::nullopt;
    EntryFacts facts;
    facts.isDirectory = S_ISDIR(info.stx_mode);
    facts.isSymbolicLink = S_ISLNK(info.stx_mode);
    facts.owner = info.stx_uid;
    if (info.stx_mask & STATX_BTIME)
        facts.creationDate = dateFromFileTime(info.stx_btime);
    return facts;
}

bool StagingJanitor::removeFolderTree(const fs::path& path) {
    // What the run made outside it first: its records go with the folder.
    WorkFolderRecord::removeListedItems(path);
    removeTree(path);
    return !itemExists(path);
}

StagingJanitor::Result StagingJanitor::clean(const QDateTime& now) const {
    const fs::path canonicalRoot = canonicalOrEmpty(root);

    std::vector<fs::path> entries;
    std::error_code listError;
    for (fs::directory_iterator it(root, listError), end; !listError && it != end; it.increment(listError))
        entries.push_back(it->path());
    if (listError)
        entries.clear();

    const uid_t user = ::geteuid();
    Result result;
    for (const fs::path& entry : entries) {
        if (!isWorkFolderName(entry.filename().native()))
            continue;
        const std::optional<EntryFacts> facts = examine(entry);
        if (!facts) {
            ++result.skipped;
            continue;
        }
        // Only what a run of this user could have made is a candidate; the rest is not counted.
        if (facts->isSymbolicLink || !facts->isDirectory || facts->owner != user)
            continue;
        const fs::path parent = canonicalOrEmpty(entry.parent_path());
        if (parent.empty() || parent != canonicalRoot) {
            ++result.skipped;
            continue;
        }
        // A run's lock tells more than the folder's age: a killed run's folder goes now, a live
        // run's stays however long it has been running.
        const WorkFolderLock::Holder holder = WorkFolderLock::holderOf(entry);
        if (holder == WorkFolderLock::Holder::live) {
            ++result.kept;
            continue;
        }
        if (holder == WorkFolderLock::Holder::none && !facts->creationDate) {
            // Counted as created now: a folder whose age cannot be told is never removed.
            qCInfo(AppLog::execution).noquote()
                << QStringLiteral("Staging cleanup kept %1: its file system records no "
                                  "creation date")
                       .arg(displayPath(entry));
            ++result.kept;
            continue;
        }
        const bool abandoned = holder == WorkFolderLock::Holder::nobody ||
                               facts->creationDate->msecsTo(now) > maximumAgeSeconds * 1000;
        if (!abandoned)
            ++result.kept;
        else if (removeFolder(entry))
            ++result.removed;
        else
            ++result.skipped;
    }

    if (result.removed >= 1)
        qCInfo(AppLog::execution).noquote()
            << QStringLiteral("Staging cleanup removed %1 abandoned director%2")
                   .arg(result.removed)
                   .arg(result.removed == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
    return result;
}

} // namespace quorvelle
