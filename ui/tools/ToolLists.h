#pragma once

#include "core/steps/ToolID.h"

#include <vector>

namespace quorvelle {
struct ExecutionPlan;
class ToolState;
} // namespace quorvelle

namespace quorvelle::ui {

// The tools the plan's files with an output need and that are not installed, ascending by raw value.
std::vector<ToolID> neededTools(const ExecutionPlan& plan, const ToolState& tools);

// The tools with an update available, in catalog order.
std::vector<ToolID> outdatedTools(const ToolState& tools);

} // namespace quorvelle::ui
