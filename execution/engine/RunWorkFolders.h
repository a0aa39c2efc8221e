#pragma once

#include "execution/engine/WorkFolderLock.h"
#include "execution/engine/WorkFolderRecord.h"

#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvelle {

// The work folders of one run, inside a folder of the run's own in the temporary folder: one per file
// in flight, each used again by a later file once emptied. Making and removing a folder for every file
// cost more than a rename-only file's own work, and with every work folder side by side in the
// temporary folder each worker queued on that one folder's lock to do it. The run's folder holds the
// run's lock while this lives, so the start-up sweep can tell it from one a killed run left.
class RunWorkFolders {
public:
    RunWorkFolders();
    ~RunWorkFolders();
    RunWorkFolders(const RunWorkFolders&) = delete;
    RunWorkFolders& operator=(const RunWorkFolders&) = delete;

    // An empty work folder for the next file, made when none is free; nothing when none can be made
    // (the file then makes its own in the temporary folder).
    std::optional<std::filesystem::path> take();

    // Empties a folder that take() gave and lets a later file have it; one that cannot be emptied is
    // not given out again. Safe from any thread.
    void release(const std::filesystem::path& folder);

    // Lists an item the run makes outside its folder in the run's folder (see WorkFolderRecord); false
    // when there is no run folder or the record could not be written.
    bool record(WorkFolderRecord::Kind kind, const std::filesystem::path& item);

    // Removes the run's folder with whatever is left in it; for when no file holds a work folder.
    void remove();

private:
    std::mutex m_lock;
    std::optional<std::filesystem::path> m_root;
    std::optional<WorkFolderLock> m_runLock;
    std::vector<std::filesystem::path> m_free;
    int m_made = 0;
};

} // namespace quorvelle
