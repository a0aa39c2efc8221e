#include "core/files/FolderScanner.h"

#include "core/services/AppLog.h"

#include <QCollator>
#include <QString>
#include <algorithm>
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

// The immediate entries of a folder, with their types from the listing itself; false when it cannot
// be listed. Below the root, O_NOFOLLOW keeps a folder swapped for a link from being entered.
bool listFolder(const std::filesystem::path& folder, bool isRoot, bool includeHiddenFiles,
                const QCollator& collator, std::vector<Entry>& entries) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW);
    const int descriptor = open(folder.c_str(), flags);
    if (descriptor < 0)
        return false;
    DIR* directory = fdopendir(descriptor);
    if (!directory) {
        close(descriptor);
        return false;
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
    return true;
}

struct Walk {
    bool includeHiddenFiles;
    const std::string& resultsFolderName;
    std::size_t batchSize;
    std::stop_token stop;
    const std::function<void(FileBatch)>& onBatch;
    QCollator collator;
    FileBatch pending;

    void visit(const std::filesystem::path& folder, bool isRoot) {
        if (stop.stop_requested())
            return;
        std::vector<Entry> entries;
        if (!listFolder(folder, isRoot, includeHiddenFiles, collator, entries))
            return;
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            const int order = a.sortKey.compare(b.sortKey);
            return order != 0 ? order < 0 : a.name < b.name;
        });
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

void scanDroppedURLs(const std::filesystem::path& root, bool includeHiddenFiles,
                     const std::string& resultsFolderName, std::size_t batchSize, std::stop_token stop,
                     const std::function<void(FileBatch)>& onBatch) {
    const auto interval = AppSignposts::fileScan().interval("Scan");
    Walk walk{includeHiddenFiles,
              resultsFolderName,
              std::max<std::size_t>(batchSize, 1),
              stop,
              onBatch,
              QCollator(),
              {}};
    walk.collator.setNumericMode(true);
    walk.collator.setCaseSensitivity(Qt::CaseInsensitive);
    walk.visit(root, true);
    // A stopped walk has no listener left; what is pending is dropped, as a finished stream drops it.
    if (!walk.pending.empty() && !stop.stop_requested())
        onBatch(std::move(walk.pending));
}

} // namespace quorvelle
