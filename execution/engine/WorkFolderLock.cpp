/*
 * Marks a folder as in use with an flock on a file inside it, and lets another process ask whether
 * that mark still stands. hold() returns an object that owns the open descriptor, and closing that
 * descriptor lets the lock go. holderOf() opens the same file separately and tries the lock
 * without waiting.
 */
#include "execution/engine/WorkFolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvelle {

namespace {

// The folder itself, never a link in its place.
int openFolder(const std::filesystem::path& folder) {
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

std::optional<WorkFolderLock> WorkFolderLock::hold(const std::filesystem::path& folder) {
    const int directory = openFolder(folder);
    if (directory < 0)
        return std::nullopt;
    const std::string pending = std::string(fileName) + ".new";
    // O_EXCL makes this fail if the pending name already exists. O_CLOEXEC matters for the lock
    // too: a program started by the run would otherwise inherit the descriptor and keep the lock
    // after the run ended.
    const int descriptor =
        ::openat(directory, pending.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        ::close(directory);
        return std::nullopt;
    }
    // Owns the descriptor from here on, so the failure return below closes it as well.
    WorkFolderLock lock(descriptor);
    const bool held = ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
                      ::renameat(directory, pending.c_str(), directory, fileName) == 0;
    if (!held)
        ::unlinkat(directory, pending.c_str(), 0);
    ::close(directory);
    if (!held)
        return std::nullopt;
    return lock;
}

WorkFolderLock::Holder WorkFolderLock::holderOf(const std::filesystem::path& folder) {
    const int directory = openFolder(folder);
    if (directory < 0)
        return Holder::none;
    // O_NONBLOCK keeps the open from hanging if a FIFO has this name; the regular-file check below
    // then turns it away.
    const int descriptor = ::openat(directory, fileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(directory);
    if (descriptor < 0)
        return Holder::none;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return Holder::none;
    }
    // Taking the lock for a moment is the only way to ask; a run never takes it back once let go.
    Holder holder = Holder::nobody;
    // Only EWOULDBLOCK proves that someone holds the lock; another error says nothing about a
    // holder.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        holder = errno == EWOULDBLOCK ? Holder::live : Holder::none;
    ::close(descriptor);
    return holder;
}

// The source is left with -1, so just one object closes the descriptor.
WorkFolderLock::WorkFolderLock(WorkFolderLock&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)) {}

WorkFolderLock& WorkFolderLock::operator=(WorkFolderLock&& other) noexcept {
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

WorkFolderLock::~WorkFolderLock() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

} // namespace quorvelle
