/*
 * Lends work folders to the files of a run, all of them numbered subfolders of one root. take()
 * prefers a folder that release() has emptied and makes a new one otherwise. The mutex guards the
 * root and the free list, and after remove() take() returns nothing and record() returns false.
 */
#include "execution/engine/RunWorkFolders.h"

#include "core/services/TemporaryFolder.h"
#include "execution/operations/FileOperations.h"

#include <string>
#include <sys/stat.h>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

// Removes everything inside the folder, links themselves and not what they point to; true when it
// is empty afterwards.
bool emptyFolder(const fs::path& folder) {
    std::error_code error;
    std::vector<fs::path> entries;
    // Collects the entries before removing them, because deleting during the iteration leaves it
    // unspecified what the iterator still reports.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error)
        return false;
    for (const fs::path& entry : entries)
        removeTree(entry);
    return fs::is_empty(folder, error) && !error;
}

} // namespace

RunWorkFolders::RunWorkFolders() {
    if (!TemporaryFolder::current().usable)
        return; // each file fails, saying so
    if (auto root = createWorkFolder(temporaryFolder())) {
        m_root = std::move(*root);
        m_runLock = WorkFolderLock::hold(*m_root);
    }
}

RunWorkFolders::~RunWorkFolders() {
    remove();
}

std::optional<fs::path> RunWorkFolders::take() {
    std::lock_guard guard(m_lock);
    if (!m_free.empty()) {
        fs::path folder = std::move(m_free.back());
        m_free.pop_back();
        return folder;
    }
    if (!m_root)
        return std::nullopt;
    // The counter advances even when mkdir fails, so the next call tries another name.
    const fs::path folder = *m_root / std::to_string(++m_made);
    if (::mkdir(folder.c_str(), 0700) != 0)
        return std::nullopt;
    return folder;
}

void RunWorkFolders::release(const fs::path& folder) {
    // Emptied before the lock is taken, so a slow deletion does not hold up other callers. A
    // folder that still has content is not offered again and stays under the root until remove().
    if (!emptyFolder(folder))
        return;
    std::lock_guard guard(m_lock);
    m_free.push_back(folder);
}

bool RunWorkFolders::record(WorkFolderRecord::Kind kind, const fs::path& item) {
    std::lock_guard guard(m_lock);
    return m_root && WorkFolderRecord::add(*m_root, kind, item);
}

void RunWorkFolders::remove() {
    std::lock_guard guard(m_lock);
    if (m_root)
        removeTree(*m_root);
    m_root.reset();
    m_runLock.reset(); // only once the folder is gone
    m_free.clear();
}

} // namespace quorvelle
