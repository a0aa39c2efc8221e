#include "execution/operations/FileOperations.h"

#include "core/files/FileTimes.h"
#include "core/services/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

int renameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    return static_cast<int>(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, RENAME_NOREPLACE));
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
int linkThenUnlink(int fromFolder, const char* from, int toFolder, const char* to) {
    if (::linkat(fromFolder, from, toFolder, to, 0) != 0)
        return errno;
    ::unlinkat(fromFolder, from, 0);
    return 0;
}

struct OpenedFile {
    FileDescriptor file;
    struct stat info {};
};

// Opens a regular file for reading. Not through a link, and without waiting: a pipe put at the path
// would otherwise block the open until a writer came, which no stop could end. Reads of a regular
// file are not affected by the flag.
std::expected<OpenedFile, FileOperationError> openRegularFile(const fs::path& path) {
    OpenedFile opened{FileDescriptor(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)),
                      {}};
    if (opened.file.get() < 0)
        return std::unexpected(errorFor(errno, path));
    if (::fstat(opened.file.get(), &opened.info) != 0)
        return std::unexpected(errorFor(errno, path));
    if (!S_ISREG(opened.info.st_mode))
        return std::unexpected(errorFor(EINVAL, path));
    return opened;
}

fs::path folderOf(const fs::path& path) {
    return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Copies the bytes, gives the copy the source's permission bits and flushes it to disk; 0 or errno.
int fillAndSync(const OpenedFile& in, int out) {
    if (const int failure = copyBytes(in.file.get(), out); failure != 0)
        return failure;
    if (::fchmod(out, in.info.st_mode & 0777) != 0 || ::fsync(out) != 0)
        return errno;
    return 0;
}

constexpr int unnamedFilesRefused = -1;

// Writes the copy into an unnamed file in the destination folder and links it to its name only once
// it is complete and on disk: until then nothing in the folder shows it, and a crash leaves nothing
// behind. 0, errno, or unnamedFilesRefused when the file system has no unnamed files.
int copyAsUnnamedFile(const OpenedFile& in, int folder, const char* name) {
    FileDescriptor out(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL ? unnamedFilesRefused : errno;
    if (const int failure = fillAndSync(in, out.get()); failure != 0)
        return failure;
    // linkat with AT_EMPTY_PATH needs a capability; the descriptor's entry in /proc does not.
    const std::string self = "/proc/self/fd/" + std::to_string(out.get());
    if (::linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW) != 0 &&
        (errno != ENOENT || ::linkat(out.get(), "", folder, name, AT_EMPTY_PATH) != 0))
        return errno;
    ::fsync(folder); // makes the new name durable; a folder opened only as a path cannot be flushed
    return 0;
}

// The fallback: a hidden temporary name beside the destination, renamed into place without replacing.
int copyThroughHiddenName(const OpenedFile& in, int folder, const char* name, const PartialNotice& notice) {
    const std::string hidden =
        "." + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + ".quorvelle-partial";
    if (notice)
        notice(hidden);
    FileDescriptor out(
        ::openat(folder, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0)
        return errno;
    int failure = fillAndSync(in, out.get());
    if (failure == 0 && renameNoReplace(folder, hidden.c_str(), folder, name) != 0) {
        failure = errno;
        if (failure == EINVAL || failure == ENOSYS)
            failure = linkThenUnlink(folder, hidden.c_str(), folder, name);
    }
    if (failure != 0) {
        ::unlinkat(folder, hidden.c_str(), 0);
        return failure;
    }
    ::fsync(folder);
    return 0;
}

// The move into an open folder, the path `to` naming the destination in errors.
std::expected<void, FileOperationError> moveInto(const fs::path& from, int folder, const char* name,
                                                 const fs::path& to, const PartialNotice& notice = {}) {
    if (renameNoReplace(AT_FDCWD, from.c_str(), folder, name) == 0)
        return {};
    int failure = errno;
    if (failure == EINVAL || failure == ENOSYS) {
        // A file system without no-replace renames: a hard link gives the same guarantee.
        failure = linkThenUnlink(AT_FDCWD, from.c_str(), folder, name);
        if (failure == 0)
            return {};
    }
    if (failure != EXDEV)
        return std::unexpected(errorFor(failure, to));

    // Another file system: the copy is made beside the destination, so the last step is a
    // same-folder link that either places the whole file or nothing.
    const auto in = openRegularFile(from);
    if (!in)
        return std::unexpected(in.error());
    failure = copyAsUnnamedFile(*in, folder, name);
    if (failure == unnamedFilesRefused)
        failure = copyThroughHiddenName(*in, folder, name, notice);
    if (failure != 0)
        return std::unexpected(errorFor(failure, to));
    ::unlink(from.c_str());
    return {};
}

// A folder for placing into: readable, so its entries can be flushed, else only as a path (a folder
// the user may write but not list).
int openFolder(const fs::path& folder, int extraFlags) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | extraFlags);
    if (descriptor >= 0 || errno != EACCES)
        return descriptor;
    return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | extraFlags);
}

int setModificationDateAt(int folder, const char* name, const QDateTime& date) {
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
    return ::utimensat(folder, name, times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

bool FileOperationError::isPermissionDenied() const {
    return code == EACCES || code == EPERM || code == EROFS;
}

bool FileOperationError::isNoSpace() const {
    return code == ENOSPC;
}

bool hasNoRoomLeft(const fs::path& folder) {
    constexpr unsigned long long leastRoom = 1ull << 20;
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) != 0)
        return false;
    return static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize < leastRoom;
}

bool itemExists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::optional<ItemStatus> itemStatus(const fs::path& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_INO | STATX_MTIME, &info) != 0)
        return std::nullopt;
    return ItemStatus{info.stx_mode, static_cast<std::int64_t>(info.stx_size), fileIdentity(info),
                      info.stx_mask & STATX_MTIME ? dateFromFileTime(info.stx_mtime) : std::nullopt};
}

fs::path temporaryFolder() {
    return TemporaryFolder::current().path;
}

mode_t currentUmask() {
    // umask(2) can only be read by setting it, which would race with files other threads create;
    // the kernel shows it in the process's status instead.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return static_cast<mode_t>(mask & 0777);
            }
    return 077;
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

std::expected<void, FileOperationError> createFolderWithParents(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        return std::unexpected(errorFor(error.value(), folder));
    return {};
}

std::expected<void, FileOperationError> copyFileExclusive(const fs::path& from, const fs::path& to) {
    const auto in = openRegularFile(from);
    if (!in)
        return std::unexpected(in.error());
    // An ordinary new file's mode (the umask applies); the owner can always write it, whatever the
    // source's bits. The delivered file gets the source's bits in the final stage.
    FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (out.get() < 0)
        return std::unexpected(errorFor(errno, to));
    struct stat created {};
    if (::fstat(out.get(), &created) == 0 && (created.st_mode & 0600) != 0600)
        ::fchmod(out.get(), (created.st_mode & 07777) | 0600);
    if (const int failure = copyBytes(in->file.get(), out.get()); failure != 0) {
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

std::expected<void, FileOperationError> setPermissionsWithinUmask(const fs::path& path, mode_t permissions) {
    const auto file = openRegularFile(path);
    if (!file)
        return std::unexpected(file.error());
    if (::fchmod(file->file.get(), permissions & 0777 & ~currentUmask()) != 0)
        return std::unexpected(errorFor(errno, path));
    return {};
}

std::expected<void, FileOperationError> moveWithoutReplacing(const fs::path& from, const fs::path& to) {
    FileDescriptor folder(openFolder(folderOf(to), 0));
    if (folder.get() < 0)
        return std::unexpected(errorFor(errno, to));
    return moveInto(from, folder.get(), to.filename().c_str(), to);
}

std::expected<OutputFolder, FileOperationError> OutputFolder::open(const fs::path& folder) {
    FileDescriptor descriptor(openFolder(folder, O_NOFOLLOW));
    if (descriptor.get() < 0)
        return std::unexpected(errorFor(errno, folder));
    // Opened only as a path, a link would be the link itself.
    struct stat info {};
    if (::fstat(descriptor.get(), &info) != 0)
        return std::unexpected(errorFor(errno, folder));
    if (!S_ISDIR(info.st_mode))
        return std::unexpected(errorFor(ENOTDIR, folder));
    return OutputFolder(folder, descriptor.release(), info.st_dev, info.st_ino);
}

OutputFolder::OutputFolder(fs::path path, int descriptor, dev_t device, ino_t inode)
    : m_path(std::move(path)), m_descriptor(descriptor), m_device(device), m_inode(inode) {}

OutputFolder::OutputFolder(OutputFolder&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_device(other.m_device)
    , m_inode(other.m_inode) {}

OutputFolder& OutputFolder::operator=(OutputFolder&& other) noexcept {
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_path = std::move(other.m_path);
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

OutputFolder::~OutputFolder() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

OutputFolder::Place OutputFolder::place() const {
    struct stat now {};
    if (::lstat(m_path.c_str(), &now) != 0)
        // A folder on the way that is gone or no folder any more takes this one with it; a path that
        // cannot be asked about leaves the folder held, which is still the one the run had.
        return errno == ENOENT || errno == ENOTDIR ? Place::removed : Place::same;
    if (S_ISDIR(now.st_mode) && now.st_dev == m_device && now.st_ino == m_inode)
        return Place::same;
    return Place::replaced;
}

bool itemExists(const OutputFolder& folder, const fs::path& name) {
    struct stat info {};
    return ::fstatat(folder.descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::expected<void, FileOperationError> moveWithoutReplacing(const fs::path& from, const OutputFolder& folder,
                                                             const fs::path& name,
                                                             const PartialNotice& notice) {
    return moveInto(from, folder.descriptor(), name.c_str(), folder.path() / name, notice);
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
    return setModificationDateAt(AT_FDCWD, path.c_str(), date) == 0;
}

bool setModificationDate(const OutputFolder& folder, const fs::path& name, const QDateTime& date) {
    return setModificationDateAt(folder.descriptor(), name.c_str(), date) == 0;
}

} // namespace quorvelle
