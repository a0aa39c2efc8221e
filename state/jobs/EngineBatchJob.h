#pragma once

#include "execution/engine/ExecutionEngine.h"
#include "state/jobs/BackgroundJobs.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace quorvelle {

// Runs a batch through the engine off the GUI thread. The engine reports from its file workers; each
// event reaches `onEvent` on the GUI thread in the order the engine reported it, and the summary
// reaches `onSummary` after the last event. Stopping the job stops the batch (running tools are
// ended, files not started are reported cancelled), and those events are still delivered.
// The plan is shared with the caller, who must not change it. `beforeRun`, when given, runs on the
// job's thread before the engine starts.
JobHandle runEngineBatch(BackgroundJobs& jobs, ExecutionEngine engine,
                         std::shared_ptr<const ExecutionPlan> plan, std::optional<std::set<QUuid>> fileIDs,
                         std::function<void(ExecutionEvent&&)> onEvent,
                         std::function<void(RunSummary&&)> onSummary, std::function<void()> beforeRun = {});

} // namespace quorvelle
