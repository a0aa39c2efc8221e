#pragma once

#include <filesystem>
#include <optional>

namespace quorvelle {

// The advisory lock a run holds on its work folder: a file inside the folder, locked (flock) for as
// long as the object lives. The kernel lets go of it however the process ends, so a work folder whose
// lock anyone can take belongs to no live run, whatever its age.
class WorkFolderLock {
public:
    static constexpr const char* fileName = ".quorvelle-run.lock";

    enum class Holder {
        none,   // the folder has no lock file (one made before locks, or not by a run)
        live,   // a live process holds it
        nobody, // the run that made it has ended
    };

    // Places the lock file in `folder` and holds its lock; nothing when that fails. The file is made
    // under another name and renamed once locked, so it is never seen unlocked.
    static std::optional<WorkFolderLock> hold(const std::filesystem::path& folder);

    // Who holds the lock in `folder`. Neither the folder nor the lock file is followed if a link.
    static Holder holderOf(const std::filesystem::path& folder);

    WorkFolderLock(WorkFolderLock&& other) noexcept;
    WorkFolderLock& operator=(WorkFolderLock&& other) noexcept;
    WorkFolderLock(const WorkFolderLock&) = delete;
    WorkFolderLock& operator=(const WorkFolderLock&) = delete;
    ~WorkFolderLock();

private:
    explicit WorkFolderLock(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor = -1;
};

} // namespace quorvelle
