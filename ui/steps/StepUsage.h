#pragma once

#include "core/plan/ExecutionPlan.h"
#include "core/plan/Pipeline.h"
#include "core/steps/ActionSkip.h"

#include <QString>
#include <vector>

namespace quorvelle::ui {

// What a step block says about its step from a plan. Pure functions of values.
namespace StepUsage {

// The step is on and runs on at least one file that is neither unsupported, failed nor still loading.
bool isUsed(const ActionInstance& action, const ExecutionPlan& plan);

// Every file's skip of this step, in file order.
std::vector<ActionSkip> skipsForStep(const QUuid& actionID, const ExecutionPlan& plan);

// The warning shows when the step is skipped for every file that can be processed, or when a file
// cannot run it because of a problem (not merely an input it does not apply to).
bool showsSkipWarning(const std::vector<ActionSkip>& skips, const ExecutionPlan& plan);

// "Skipped for 1 file", "Skipped for 3 files".
QString skipWarningText(qsizetype count);

} // namespace StepUsage

} // namespace quorvelle::ui
