#include "state/jobs/BackgroundJobs.h"

#include <algorithm>

namespace quorvelle {

void JobHandle::requestStop() const {
    if (m_core)
        m_core->stop.request_stop();
}

void JobHandle::discard() const {
    if (!m_core)
        return;
    m_core->discarded = true;
    m_core->stop.request_stop();
}

BackgroundJobs::~BackgroundJobs() {
    for (Worker& worker : m_workers) {
        worker.core->discarded = true;
        worker.core->stop.request_stop();
    }
    for (Worker& worker : m_workers)
        worker.thread.join();
    for (const auto& awaited : m_awaited) {
        if (const auto core = awaited.lock()) {
            const std::lock_guard post(core->postMutex);
            core->discarded = true;
            core->contextGone = true;
        }
    }
}

std::size_t BackgroundJobs::runningCount() const {
    return std::count_if(m_workers.begin(), m_workers.end(),
                         [](const Worker& worker) { return !worker.core->workEnded; });
}

// A worker whose work has ended has only its return left, so joining it here does not wait.
void BackgroundJobs::reapEndedWorkers() {
    std::erase_if(m_workers, [](Worker& worker) {
        if (!worker.core->workEnded)
            return false;
        worker.thread.join();
        return true;
    });
}

} // namespace quorvelle
