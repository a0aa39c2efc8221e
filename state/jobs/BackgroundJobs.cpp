/*
 * Stops and discards jobs through the core that handles and workers share; the destructor ends
 * started jobs first, then cuts awaited ones off.
 */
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

BackgroundJobs::BackgroundJobs(QObject* context) : m_context(context) {}

BackgroundJobs::~BackgroundJobs() {
    for (const auto& core : m_started) {
        core->discarded = true;
        core->stop.request_stop();
    }
    // Work that never started is dropped: nothing waits for a thread that was never made.
    m_threads.dropWaitingAndWait();
    for (const auto& awaited : m_awaited) {
        if (const auto core = awaited.lock()) {
            // The lock waits out a push in progress; a later push sees contextGone and posts
            // nothing.
            const std::lock_guard post(core->postMutex);
            core->discarded = true;
            core->contextGone = true;
        }
    }
}

std::size_t BackgroundJobs::runningCount() const {
    // Ended jobs stay in m_started until the next start, so they are filtered out here.
    return std::count_if(m_started.begin(), m_started.end(),
                         [](const auto& core) { return !core->workEnded; });
}

} // namespace quorvelle
