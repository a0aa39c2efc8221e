/*
 * Wraps one engine run in a background job whose closure owns the engine, the file selection and a
 * share of the plan, so the caller may let go of its own once the call returns.
 */
#include "state/jobs/EngineBatchJob.h"

#include "core/services/AppLog.h"

namespace quorvelle {

JobHandle runEngineBatch(BackgroundJobs& jobs, ExecutionEngine engine,
                         std::shared_ptr<const ExecutionPlan> plan, std::optional<std::set<QUuid>> fileIDs,
                         std::function<void(ExecutionEvent&&)> onEvent,
                         std::function<void(RunSummary&&)> onSummary, std::function<void()> beforeRun) {
    return jobs.runWithEvents<ExecutionEvent>(
        [engine = std::move(engine), plan = std::move(plan), fileIDs = std::move(fileIDs),
         beforeRun = std::move(beforeRun)](std::stop_token stop, const JobEvents<ExecutionEvent>& events) {
            if (beforeRun)
                beforeRun();
            // Begun after beforeRun, so that preparation is not counted in the batch's interval.
            const auto interval = AppSignposts::execution().interval("Batch");
            return engine.run(
                *plan, fileIDs, [&events](const ExecutionEvent& event) { events(event); }, stop);
        },
        std::move(onEvent), std::move(onSummary));
}

} // namespace quorvelle
