/*
 * Chooses by fixed precedence: a frozen plan before the preview's, a hovered item before the
 * selection.
 */
#include "state/focus/DisplayedPlan.h"

#include "state/files/FileQueueState.h"
#include "state/focus/StepFocusState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"

namespace quorvelle {

const ExecutionPlan& displayedPlan(const RunState& run, const PreviewState& preview) {
    return run.frozenPlan() ? *run.frozenPlan() : preview.plan();
}

std::optional<StepFocus> currentFocus(const StepFocusState& focus, const FileQueueState& queue) {
    if (focus.hovered())
        return focus.hovered();
    // Dereferencing cbegin needs a selection that is not empty; two or more files give no focus.
    if (queue.selection().size() == 1)
        return StepFocus::file(*queue.selection().cbegin());
    return std::nullopt;
}

} // namespace quorvelle
