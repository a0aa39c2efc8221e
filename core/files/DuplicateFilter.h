#pragma once

#include <QSet>
#include <QString>
#include <filesystem>

namespace quorvelle {

// The identity keys of the files in the queue; the file queue inserts, removes and clears them.
struct DuplicateFilter {
    QSet<QString> seen;

    friend bool operator==(const DuplicateFilter&, const DuplicateFilter&) = default;

    // The key two additions of one file share: the canonical path with every link resolved, or, when
    // that cannot be read (a missing file), the path with its existing part resolved and "." and ".."
    // removed. Written with keyText, so names that are not UTF-8 keep their bytes and never collide.
    static QString identityKey(const std::filesystem::path& url);
};

} // namespace quorvelle
