/*
 * Pumps a stream's events into a background job's event channel until next() yields nothing, then
 * returns the stream's completion as the job's result.
 */
#include "state/jobs/HomebrewOperationJob.h"

namespace quorvelle {

JobHandle followHomebrewOperation(BackgroundJobs& jobs, HomebrewManager::Operation operation,
                                  std::function<void(HomebrewEvent&&)> onEvent,
                                  std::function<void(HomebrewEventStream::Completion&&)> onCompletion) {
    return jobs.runWithEvents<HomebrewEvent>(
        [operation = std::move(operation)](std::stop_token stop, const JobEvents<HomebrewEvent>& events) {
            // Registered before the first next(): a stop requested earlier cancels right here in
            // the constructor, a later one on the thread that requests it.
            const std::stop_callback cancelStream(stop, [&operation] { operation->cancel(); });
            while (std::optional<HomebrewEvent> event = operation->next())
                events(std::move(*event));
            return operation->completion();
        },
        std::move(onEvent), std::move(onCompletion));
}

} // namespace quorvelle
