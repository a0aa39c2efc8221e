/*
 * Combines a run's totals with those of its retry, field by field.
 */
#include "state/run/RunSummaryMerge.h"

namespace quorvelle {

RunSummary mergedWithRetry(const RunSummary& base, const RunSummary& retry) {
    RunSummary merged;
    merged.completed = base.completed + retry.completed;
    // Adding the two would count files twice: if 5 failed at first and 2 of them fail again, the
    // result is 2, not 7. Files that now succeed come in through the retry's completed count.
    merged.failed = retry.failed;
    merged.skipped = base.skipped + retry.skipped;
    merged.cancelled = base.cancelled + retry.cancelled;
    merged.warnings = base.warnings + retry.warnings;
    merged.originalBytes = base.originalBytes + retry.originalBytes;
    merged.outputBytes = base.outputBytes + retry.outputBytes;
    merged.optimized = base.optimized + retry.optimized;
    merged.alreadyOptimized = base.alreadyOptimized + retry.alreadyOptimized;
    merged.metadataStripped = base.metadataStripped + retry.metadataStripped;
    merged.elapsed = base.elapsed + retry.elapsed;
    merged.wasCancelled = base.wasCancelled || retry.wasCancelled;
    return merged;
}

} // namespace quorvelle
