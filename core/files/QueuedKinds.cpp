/*
 * Tallies files by kind in one pass, searching the kinds found so far.
 */
#include "core/files/QueuedKinds.h"

#include <algorithm>

namespace quorvelle {

QueuedKinds QueuedKinds::of(const std::vector<InputFile>& files) {
    QueuedKinds queued;
    queued.fileCount = static_cast<qsizetype>(files.size());
    for (const InputFile& file : files) {
        // Kinds compare with their format: jpeg, png, jpeg gives jpeg 2 and png 1.
        const auto counted = std::ranges::find_if(
            queued.kinds, [&](const Kind& kind) { return kind.first->fileKind == file.fileKind; });
        // The pointer refers to the caller's vector, which must outlive it.
        if (counted == queued.kinds.end())
            queued.kinds.push_back({&file, 1});
        else
            ++counted->count;
    }
    return queued;
}

} // namespace quorvelle
