/*
 * Hashes a status by the index of its case, then mixes in the text of whichever case carries one,
 * so equal statuses hash alike.
 */
#include "core/files/FileStatus.h"

#include <QHashFunctions>

namespace quorvelle {

std::size_t qHash(const FileStatus& status, std::size_t seed) {
    using ::qHash;
    seed = qHash(static_cast<quint64>(status.value.index()), seed);
    if (const auto* unsupported = std::get_if<FileStatus::Unsupported>(&status.value))
        seed = qHash(unsupported->reason, seed);
    if (const auto* failed = std::get_if<FileStatus::Failed>(&status.value))
        seed = qHash(failed->message, seed);
    return seed;
}

} // namespace quorvelle
