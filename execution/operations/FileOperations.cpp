#include "execution/operations/FileOperations.h"

#include <QDir>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

FileOperationError errorFor(int code, const fs::path& path) {
    return {code, QStringLiteral("%1: %2").arg(QString::fromLocal8Bit(std::strerror(code)),
                                               QString::fromStdString(path.string()))};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

int renameNoReplace(const fs::path& from, const fs::path& to) {
    return static_cast<int>(
        ::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
}

// Copies all bytes from one open file to another; returns 0 or an errno value.
int copyBytes(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t count = ::read(in, buffer, sizeof buffer);
        if (count == 0)
            return 0;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(out, buffer + written, static_cast<size_t>(count - written));
            if (step < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += step;
        }
    }
}

// Moves by linking: link(2) never replaces, and the original is removed only once the link exists.
int linkThenUnlink(const fs::path& from, const fs::path& to) {
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

} // namespace

bool FileOperationError::isPermissionDenied() const {
    return code == EACCES || code == EPERM || code == EROFS;
}

bool itemExists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

fs::path temporaryFolder() {
    return fs::path(QDir::tempPath().toStdString());
}

std::expected<fs::path, FileOperationError> createWorkFolder(const fs::path& temporaryFolder) {
    const QString name =
        QStringLiteral("Quorvelle-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const fs::path folder = temporaryFolder / name.toStdString();
    std::error_code ignored;
    fs::create_directories(temporaryFolder, ignored);
    if (::mkdir(folder.c_str(), 0700) != 0)
        return std::unexpected(errorFor(errno, folder));
    return folder;
}

std::expected<void, FileOperationError> copyFileExclusive(const fs::path& from, const fs::path& to) {
    // Non-blocking, so a pipe at the path is refused below instead of waiting for a writer; reads of
    // a regular file are not affected.
    FileDescriptor in(::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0)
        return std::unexpected(errorFor(errno, from));
    struct stat info {};
    if (::fstat(in.get(), &info) != 0)
        return std::unexpected(errorFor(errno, from));
    if (!S_ISREG(info.st_mode))
        return std::unexpected(errorFor(EINVAL, from));
    // An ordinary new file's mode (the umask applies), so a delivered copy is as readable as any file
    // the user makes; the owner can always write it, whatever the source's bits.
    FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0)
        return std::unexpected(errorFor(errno, to));
    struct stat created {};
    if (::fstat(out.get(), &created) == 0 && (created.st_mode & 0600) != 0600)
        ::fchmod(out.get(), (created.st_mode & 07777) | 0600);
    if (const int failure = copyBytes(in.get(), out.get()); failure != 0) {
        ::unlink(to.c_str());
        return std::unexpected(errorFor(failure, to));
    }
    if (::close(out.release()) != 0) {
        const int failure = errno;
        ::unlink(to.c_str());
        return std::unexpected(errorFor(failure, to));
    }
    return {};
}

std::expected<void, FileOperationError> moveWithoutReplacing(const fs::path& from, const fs::path& to) {
    if (renameNoReplace(from, to) == 0)
        return {};
    int failure = errno;
    if (failure == EINVAL || failure == ENOSYS) {
        // A file system without no-replace renames: a hard link gives the same guarantee.
        failure = linkThenUnlink(from, to);
        if (failure == 0)
            return {};
    }
    if (failure != EXDEV)
        return std::unexpected(errorFor(failure, to));

    // Another file system: copy beside the destination first, so the final step is a same-folder
    // link that either places the whole file or nothing.
    const fs::path hidden =
        to.parent_path() /
        ("." + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".quorvelle-partial");
    if (auto copied = copyFileExclusive(from, hidden); !copied)
        return copied;
    if (renameNoReplace(hidden, to) != 0) {
        failure = errno;
        if (failure == EINVAL || failure == ENOSYS)
            failure = linkThenUnlink(hidden, to);
        if (failure != 0) {
            ::unlink(hidden.c_str());
            return std::unexpected(errorFor(failure, to));
        }
    }
    ::unlink(from.c_str());
    return {};
}

void removeTree(const fs::path& path) noexcept {
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

std::optional<std::int64_t> regularFileSize(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    return static_cast<std::int64_t>(size);
}

bool setModificationDate(const fs::path& path, const QDateTime& date) {
    const qint64 milliseconds = date.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(milliseconds / 1000);
    times[1].tv_nsec = static_cast<long>((milliseconds % 1000) * 1000000);
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000;
    }
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace quorvelle
