#include "core/files/RegularFileReading.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle {

std::expected<QByteArray, int> readRegularFile(const std::filesystem::path& path, qint64 limit,
                                               LinkHandling links) {
    // O_NONBLOCK so that opening a FIFO does not wait for a writer; it is refused below anyway.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == LinkHandling::refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return std::unexpected(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::unexpected(errno);
    if (S_ISDIR(info.st_mode))
        return std::unexpected(EISDIR);
    if (!S_ISREG(info.st_mode))
        return std::unexpected(EINVAL);
    const int blocking = ::fcntl(fd, F_GETFL);
    if (blocking >= 0)
        ::fcntl(fd, F_SETFL, blocking & ~O_NONBLOCK);

    const qsizetype cap = static_cast<qsizetype>(std::max<qint64>(limit, 0)) + 1;
    QByteArray bytes;
    // The size is only a hint (the file may grow while it is read); one more byte shows the end.
    bytes.resize(info.st_size >= 0 && info.st_size < cap ? static_cast<qsizetype>(info.st_size) + 1 : cap);
    qsizetype filled = 0;
    while (filled < cap) {
        if (filled == bytes.size())
            bytes.resize(std::min<qsizetype>(cap, bytes.size() * 2));
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace quorvelle
