#include "core/files/FolderScanner.h"

#include "core/services/AppLog.h"

#include <QCollator>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quorvelle {

namespace {

struct Entry {
    std::string name;
    bool isFolder = false; // a real folder, not a link to one
    QCollatorSortKey sortKey;
};

// The immediate entries of an open folder (closed here), with their types from the listing itself.
void listEntries(int descriptor, bool includeHiddenFiles, const QCollator& collator,
                 std::vector<Entry>& entries) {
    DIR* directory = fdopendir(descriptor);
    if (!directory) {
        close(descriptor);
        return;
    }
    while (const dirent* item = readdir(directory)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        if (!includeHiddenFiles && name.front() == '.')
            continue;
        bool isFolder = item->d_type == DT_DIR;
        if (item->d_type == DT_UNKNOWN) {
            // Some file systems leave the type to a stat; one that fails counts as a file.
            struct stat info {};
            isFolder = fstatat(dirfd(directory), item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                       S_ISDIR(info.st_mode);
        }
        entries.push_back({name, isFolder, collator.sortKey(QString::fromUtf8(name))});
    }
    closedir(directory);
}

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// A folder below root whose path is too long to open by its name, opened one folder at a time;
// -1 when that fails too.
int openBelow(const std::filesystem::path& root, const std::filesystem::path& folder) {
    int descriptor = open(root.c_str(), folderFlags);
    for (const auto& part : folder.lexically_relative(root)) {
        if (descriptor < 0)
            break;
        const int inner = openat(descriptor, part.c_str(), folderFlags | O_NOFOLLOW);
        close(descriptor);
        descriptor = inner;
    }
    return descriptor;
}

struct Walk {
    bool includeHiddenFiles;
    const std::string& resultsFolderName;
    std::size_t batchSize;
    std::stop_token stop;
    const std::function<void(FileBatch)>& onBatch;
    QCollator collator;
    FileBatch pending;

    const std::filesystem::path& root;
    ScanReport report;

    // Sorted by name as people sort them; false when the folder cannot be listed. Below the root,
    // O_NOFOLLOW keeps a folder swapped for a link from being entered.
    bool list(const std::filesystem::path& folder, bool isRoot, std::vector<Entry>& entries) {
        const int descriptor = open(folder.c_str(), folderFlags | (isRoot ? 0 : O_NOFOLLOW));
        if (descriptor < 0) {
            // The names in a folder whose path the system cannot open could not be opened either:
            // they are counted, so the list can say that they were left out.
            if (errno == ENAMETOOLONG)
                report.filesInFoldersTooDeep += countBelow(openBelow(root, folder));
            return false;
        }
        listEntries(descriptor, includeHiddenFiles, collator, entries);
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            const int order = a.sortKey.compare(b.sortKey);
            return order != 0 ? order < 0 : a.name < b.name;
        });
        return true;
    }

    // The entries the walk would have yielded below the open folder (closed here).
    std::size_t countBelow(int descriptor) {
        if (descriptor < 0 || stop.stop_requested()) {
            if (descriptor >= 0)
                close(descriptor);
            return 0;
        }
        // Listing closes the folder; the descriptor it keeps for opening the folders inside is a copy.
        const int folder = dup(descriptor);
        std::vector<Entry> entries;
        listEntries(descriptor, includeHiddenFiles, collator, entries);
        std::size_t count = 0;
        for (const Entry& entry : entries) {
            if (!entry.isFolder)
                ++count;
            else if (entry.name != resultsFolderName && folder >= 0)
                count += countBelow(openat(folder, entry.name.c_str(), folderFlags | O_NOFOLLOW));
        }
        if (folder >= 0)
            close(folder);
        return count;
    }

    void visit(const std::filesystem::path& folder, bool isRoot) {
        if (stop.stop_requested())
            return;
        std::vector<Entry> entries;
        if (!list(folder, isRoot, entries))
            return;
        for (const Entry& entry : entries) {
            if (stop.stop_requested())
                return;
            std::filesystem::path path = folder / entry.name;
            if (entry.isFolder) {
                if (entry.name != resultsFolderName)
                    visit(path, false);
                continue;
            }
            pending.push_back(std::move(path));
            if (pending.size() >= batchSize) {
                onBatch(std::exchange(pending, {}));
                std::this_thread::yield();
            }
        }
    }
};

} // namespace

ScanReport scanDroppedURLs(const std::filesystem::path& root, bool includeHiddenFiles,
                           const std::string& resultsFolderName, std::size_t batchSize, std::stop_token stop,
                           const std::function<void(FileBatch)>& onBatch) {
    const auto interval = AppSignposts::fileScan().interval("Scan");
    Walk walk{includeHiddenFiles,
              resultsFolderName,
              std::max<std::size_t>(batchSize, 1),
              stop,
              onBatch,
              QCollator(),
              {},
              root,
              {}};
    walk.collator.setNumericMode(true);
    walk.collator.setCaseSensitivity(Qt::CaseInsensitive);
    walk.visit(root, true);
    // A stopped walk has no listener left; what is pending is dropped, as a finished stream drops it.
    if (!walk.pending.empty() && !stop.stop_requested())
        onBatch(std::move(walk.pending));
    return walk.report;
}

} // namespace quorvelle
