#pragma once

#include <cstdint>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quorvelle {

// Which file a path led to: its device and inode. Another file put at the path has another identity,
// whatever its name, size or date.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

inline FileIdentity fileIdentity(const struct statx& info) {
    return {makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
}

} // namespace quorvelle
