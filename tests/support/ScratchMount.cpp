/*
 * Mounts a file system on a fresh temporary folder and ties it to an object whose destructor
 * unmounts it. The factories return null when the mount is refused, and refusal() then tells why,
 * so a caller should ask before trying another. An object exists only once something is mounted,
 * so the destructor has a mount to detach.
 */
#include "ScratchMount.h"

#include "TestEnvironment.h"

#include <QProcess>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace quorvelle::test {
namespace {

// Shared by the factories and makeReadOnly(); a success doesn't clear it, so it means something
// only right after a failure.
QString lastRefusal;

bool mounted(int result) {
    if (result == 0)
        return true;
    lastRefusal = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace

std::unique_ptr<ScratchMount> ScratchMount::tmpfs(std::uint64_t bytes) {
    const std::filesystem::path path = makeTempFolder() / "scratch";
    std::filesystem::create_directory(path);
    // The size caps what the volume can hold, and mode 0777 lets users other than the mounting one
    // write at its top.
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
    if (!mounted(::mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str())))
        return nullptr;
    return std::unique_ptr<ScratchMount>(new ScratchMount(path));
}

std::unique_ptr<ScratchMount> ScratchMount::readOnlyView(const std::filesystem::path& source) {
    const std::filesystem::path path = makeTempFolder() / "read-only";
    std::filesystem::create_directory(path);
    if (!mounted(::mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr)))
        return nullptr;
    // Owned before the next step, so that a failed remount still unmounts the bind. Linux ignores
    // the read-only flag on the first bind call, which is why it takes two.
    auto view = std::unique_ptr<ScratchMount>(new ScratchMount(path));
    if (!view->makeReadOnly())
        return nullptr;
    return view;
}

std::unique_ptr<ScratchMount> ScratchMount::fuseView(const std::filesystem::path& source) {
    const std::filesystem::path path = makeTempFolder() / "fuse";
    std::filesystem::create_directory(path);
    if (::geteuid() != 0) {
        lastRefusal = QStringLiteral("FUSE mounts need root here");
        return nullptr;
    }
    QProcess bindfs;
    bindfs.start(QStringLiteral("bindfs"),
                 {QString::fromStdString(source.string()), QString::fromStdString(path.string())});
    // bindfs goes to the background once the mount is up, so the end of the started process with
    // code 0 means the view is ready.
    if (!bindfs.waitForFinished(30000) || bindfs.exitStatus() != QProcess::NormalExit ||
        bindfs.exitCode() != 0) {
        lastRefusal = bindfs.error() == QProcess::FailedToStart
                          ? QStringLiteral("bindfs is not installed (scripts/install-deps installs it)")
                          : QString::fromLocal8Bit(bindfs.readAllStandardError()).trimmed();
        // After a timeout it is still running and must be stopped.
        if (bindfs.state() != QProcess::NotRunning)
            bindfs.kill();
        return nullptr;
    }
    return std::unique_ptr<ScratchMount>(new ScratchMount(path));
}

QString ScratchMount::refusal() {
    return lastRefusal;
}

// MNT_DETACH takes the mount out of the tree at once, even while files on it are open.
ScratchMount::~ScratchMount() {
    ::umount2(m_path.c_str(), MNT_DETACH);
}

bool ScratchMount::fillLeaving(std::uint64_t bytes) const {
    struct statvfs volume {};
    if (::statvfs(m_path.c_str(), &volume) != 0)
        return false;
    const std::uint64_t page = volume.f_frsize;
    const std::uint64_t free = static_cast<std::uint64_t>(volume.f_bavail) * page;
    // Space is given out in whole blocks, so the rest is rounded up: 5000 bytes with 4096-byte
    // blocks keep 8192.
    const std::uint64_t keep = (bytes + page - 1) / page * page;
    if (free <= keep)
        return true;
    // O_EXCL makes this fail if a filler is there already.
    const int fd = ::open((m_path / "filler").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // fallocate reserves the blocks without writing data through them.
    const bool filled = ::fallocate(fd, 0, 0, static_cast<off_t>(free - keep)) == 0;
    ::close(fd);
    return filled;
}

// Changes the flags of this mount alone, so the source of a bind stays writable under its own
// path.
bool ScratchMount::makeReadOnly() const {
    // A bind mount takes MS_BIND with the remount, a tmpfs does not mind it.
    return mounted(::mount(nullptr, m_path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr));
}

} // namespace quorvelle::test
