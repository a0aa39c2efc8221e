#pragma once

#include "execution/engine/RunSummary.h"

namespace quorvelle {

// The summary of a run followed by a retry of its failed files: the failed count is the retry's
// (the files that failed before are exactly those that ran again), the rest add up, and the run
// counts as cancelled when either was.
RunSummary mergedWithRetry(const RunSummary& base, const RunSummary& retry);

} // namespace quorvelle
