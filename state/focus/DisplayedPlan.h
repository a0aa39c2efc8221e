#pragma once

#include "core/plan/ExecutionPlan.h"
#include "core/plan/StepFocus.h"

#include <optional>

namespace quorvelle {

class FileQueueState;
class PreviewState;
class RunState;
class StepFocusState;

// The plan the views show: the one a run was started with, from its start until a reset, else the
// preview's.
const ExecutionPlan& displayedPlan(const RunState& run, const PreviewState& preview);

// The focus the views draw: the hovered item, else the one selected file when exactly one is.
std::optional<StepFocus> currentFocus(const StepFocusState& focus, const FileQueueState& queue);

} // namespace quorvelle
