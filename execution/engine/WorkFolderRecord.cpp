#include "execution/engine/WorkFolderRecord.h"

#include "core/files/RegularFileReading.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

// Far more entries than one run makes.
constexpr qint64 largestRecord = 16 * 1024 * 1024;

void removeIfPartial(const fs::path& path) {
    if (!WorkFolderRecord::isPartialFileName(path.filename()))
        return;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return;
    ::unlink(path.c_str());
}

// rmdir removes only an empty folder, and a link in the folder's place is refused (ENOTDIR).
void removeIfEmptyFolder(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return;
    ::rmdir(path.c_str());
}

void readRecord(const fs::path& folder, std::vector<fs::path>& partials, std::vector<fs::path>& folders) {
    const auto bytes =
        readRegularFile(folder / WorkFolderRecord::fileName, largestRecord, LinkHandling::refuse);
    if (!bytes)
        return;
    // Entries are a kind letter and a path, each ended by a NUL: a path holds any other byte. A last
    // entry without its NUL was cut short by the kill and is not trusted.
    qsizetype at = 0;
    for (qsizetype end = bytes->indexOf('\0', at); end > at; at = end + 1, end = bytes->indexOf('\0', at)) {
        const std::string path(bytes->constData() + at + 1, static_cast<std::size_t>(end - at - 1));
        if (path.empty() || path.front() != '/')
            continue;
        if (bytes->at(at) == char(WorkFolderRecord::Kind::partialFile))
            partials.emplace_back(path);
        else if (bytes->at(at) == char(WorkFolderRecord::Kind::createdFolder))
            folders.emplace_back(path);
    }
}

} // namespace

bool WorkFolderRecord::isPartialFileName(const fs::path& name) {
    // "." + a lower-case 8-4-4-4-12 UUID + ".quorvelle-partial"
    static const std::string suffix = ".quorvelle-partial";
    const std::string& text = name.native();
    if (text.size() != 1 + 36 + suffix.size() || text.front() != '.' || !text.ends_with(suffix))
        return false;
    for (std::size_t index = 0; index < 36; ++index) {
        const char character = text[1 + index];
        const bool hyphen = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hexDigit =
            (character >= '0' && character <= '9') || (character >= 'a' && character <= 'f');
        if (hyphen ? character != '-' : !hexDigit)
            return false;
    }
    return true;
}

bool WorkFolderRecord::add(const fs::path& workFolder, Kind kind, const fs::path& item) {
    std::error_code error;
    const fs::path absolute = fs::absolute(item, error);
    if (error)
        return false;
    std::string entry(1, char(kind));
    entry += absolute.lexically_normal().native();
    entry += '\0';
    const fs::path record = workFolder / fileName;
    const int fd = ::open(record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool written = true;
    for (std::size_t done = 0; done < entry.size();) {
        const ssize_t step = ::write(fd, entry.data() + done, entry.size() - done);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0) {
            written = false;
            break;
        }
        done += static_cast<std::size_t>(step);
    }
    // On disk before the item is made: a crash of the whole machine must find it listed too.
    written = ::fdatasync(fd) == 0 && written;
    ::close(fd);
    return written;
}

void WorkFolderRecord::removeListedItems(const fs::path& workFolder) noexcept {
    try {
        std::vector<fs::path> partials;
        std::vector<fs::path> folders;
        readRecord(workFolder, partials, folders);
        std::error_code error;
        for (fs::directory_iterator it(workFolder, error), end; !error && it != end; it.increment(error))
            if (it->is_directory(error) && !it->is_symlink(error))
                readRecord(it->path(), partials, folders);
        for (const fs::path& partial : partials)
            removeIfPartial(partial);
        // Deepest first, so a made parent is empty by the time its turn comes.
        std::ranges::sort(folders, [](const fs::path& a, const fs::path& b) {
            return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
        });
        for (const fs::path& folder : folders)
            removeIfEmptyFolder(folder);
    } catch (...) {
        // Out of memory listing them: the folder goes all the same, as it did before records.
    }
}

} // namespace quorvelle
