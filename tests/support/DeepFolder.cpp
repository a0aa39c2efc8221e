/*
 * Makes, fills and removes a folder chain by holding a descriptor for one folder and naming just
 * the next one relative to it, so no call gets the long path. The constructor keeps the deepest
 * folder's descriptor for writeFile() and the first folder's name for the destructor, which opens
 * the base anew and clears the chain from there.
 */
#include "DeepFolder.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle::test {

namespace {

// Removes everything inside the open folder, through descriptors only; closes it.
void emptyFolder(int folder) {
    // The stream takes over the descriptor and closes it with closedir; only when this fails must
    // it be closed by hand.
    DIR* listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Files and links go at once. A folder refuses this call, so it is opened, emptied and
        // then removed with AT_REMOVEDIR.
        if (::unlinkat(::dirfd(listing), name.c_str(), 0) == 0)
            continue;
        const int inner =
            ::openat(::dirfd(listing), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner >= 0) {
            emptyFolder(inner);
            ::unlinkat(::dirfd(listing), name.c_str(), AT_REMOVEDIR);
        }
    }
    ::closedir(listing);
}

} // namespace

DeepFolder::DeepFolder(const std::filesystem::path& base, std::size_t length) : m_base(base), m_path(base) {
    int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Each round needs room for a slash and at least one byte. With a 6-byte base and a length of
    // 410, the names get 200, 200 and 1 bytes, and the path grows to 207, 408 and 410.
    while (folder >= 0 && m_path.native().size() + 1 < length) {
        // The last folder's name is cut so the path ends at exactly `length` bytes.
        const std::string component(std::min<std::size_t>(200, length - m_path.native().size() - 1), 'd');
        if (m_first.empty())
            m_first = component;
        ::mkdirat(folder, component.c_str(), 0700);
        const int inner = ::openat(folder, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = inner;
        m_path /= component;
    }
    m_descriptor = folder;
}

DeepFolder::~DeepFolder() {
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    const int base = ::open(m_base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0)
        return;
    // If no folder was made, the name is empty, the open fails and nothing is removed.
    const int first = ::openat(base, m_first.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (first >= 0) {
        emptyFolder(first);
        ::unlinkat(base, m_first.c_str(), AT_REMOVEDIR);
    }
    ::close(base);
}

std::filesystem::path DeepFolder::writeFile(const std::string& name, const QByteArray& bytes) const {
    // The loop closes each folder it leaves, so it works on a duplicate and m_descriptor stays
    // open for the next file.
    int folder = ::dup(m_descriptor);
    const std::filesystem::path relative(name);
    for (const auto& part : relative.parent_path()) {
        ::mkdirat(folder, part.c_str(), 0700);
        const int inner = ::openat(folder, part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(folder);
        folder = inner;
    }
    const int file =
        ::openat(folder, relative.filename().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(file, bytes.constData(), static_cast<size_t>(bytes.size()));
        ::close(file);
    }
    ::close(folder);
    return m_path / relative;
}

} // namespace quorvelle::test
