#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace quorvelle {

using FileBatch = std::vector<std::filesystem::path>;

// What a walk could not hand over.
struct ScanReport {
    // Entries below folders whose paths are longer than the system opens: no file there could be
    // read, so they are counted instead of yielded.
    std::size_t filesInFoldersTooDeep = 0;

    friend bool operator==(const ScanReport&, const ScanReport&) = default;
};

// Walks the folder `root` and hands the entries to process to `onBatch`, in batches of `batchSize`
// (only the last may hold fewer; none is empty). Blocking: run it off the GUI thread; it returns when
// the walk is done or soon after `stop` is requested, and delivers nothing once stopped.
//
// Folders are visited depth-first, each folder's entries sorted by name as people sort them (QCollator,
// numeric, case-insensitive; names that compare equal by their bytes, since directory order on Linux is
// arbitrary). Every entry below root that is not a folder to descend into is yielded once, root itself
// never. Symbolic links are never followed: a link to a folder is yielded as one entry. Names starting
// with a dot are skipped, files and folders alike, unless `includeHiddenFiles`. A folder below root
// named exactly `resultsFolderName` (the output folder earlier runs wrote their results into) is
// skipped with all it holds; root itself is always walked, and an empty name skips nothing. A folder
// that cannot be listed, root included, contributes nothing and the walk goes on; when its path is too
// long to open, what it holds is counted in the report.
ScanReport scanDroppedURLs(const std::filesystem::path& root, bool includeHiddenFiles,
                           const std::string& resultsFolderName, std::size_t batchSize, std::stop_token stop,
                           const std::function<void(FileBatch)>& onBatch);

} // namespace quorvelle
