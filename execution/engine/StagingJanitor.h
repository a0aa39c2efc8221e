#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace quorvelle {

// Removes the work folders ("Quorvelle-" + a UUID) that crashed or interrupted runs left in the
// temporary folder: at once when the run's lock inside is free, never while a live run holds it, and
// once more than a day old when the folder has no lock. The temporary folder may be shared between
// users or be a folder of the user's own, so only directories of the running user named exactly as
// the program names them are candidates; nothing else is touched or counted, and links are never
// followed.
struct StagingJanitor {
    struct Result {
        std::int64_t removed = 0;
        std::int64_t kept = 0;
        std::int64_t skipped = 0; // candidates that could not be examined, checked or removed

        friend bool operator==(const Result&, const Result&) = default;
    };

    // What the pass needs to know of one entry, read without following a link.
    struct EntryFacts {
        bool isDirectory = false;
        bool isSymbolicLink = false;
        uid_t owner = 0;
        std::optional<QDateTime> creationDate; // absent when the file system records none
    };

    static constexpr std::int64_t maximumAgeSeconds = 86'400;

    std::filesystem::path root;

    // Seams for what a real file system cannot be made to do in a test (no creation dates, a
    // deletion that fails even for root). The defaults are the real operations.
    std::function<std::optional<EntryFacts>(const std::filesystem::path&)> examine = examineEntry;
    std::function<bool(const std::filesystem::path&)> removeFolder = removeFolderTree;

    // One synchronous pass over `root`; ages are measured against `now`.
    Result clean(const QDateTime& now) const;

    static std::optional<EntryFacts> examineEntry(const std::filesystem::path& path);
    // Removes what the folder's records list outside it (WorkFolderRecord), then the folder and
    // everything in it (links inside are removed, not followed); true when nothing is left at the path.
    static bool removeFolderTree(const std::filesystem::path& path);
};

} // namespace quorvelle
