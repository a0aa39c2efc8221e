/*
 * Hands each call to a real runner and counts around it. Calls may overlap on several threads, so
 * the counters are atomic and the argument list is guarded by a mutex.
 */
#pragma once

#include "execution/process/ProcessRunner.h"

#include <QStringList>
#include <atomic>
#include <mutex>

namespace quorvelle::test {

// The real runner, watched: how many processes it started, how many ran at most at once, and the
// arguments of each.
class WatchedRunner final : public ProcessRunning {
public:
    std::expected<ProcessResult, ProcessRunnerError>
    run(const ToolInvocation& invocation, std::stop_token stop, OutputHandler handler = {}) override {
        {
            // Held for the append alone; keeping it during the run would make processes wait for
            // one another.
            const std::lock_guard lock(m_mutex);
            m_arguments.append(invocation.arguments);
        }
        ++started;
        const int now = ++m_running;
        // Raises the maximum without a lock. A failed exchange loads the current value into most,
        // and the loop ends once now is no longer greater: with 2 stored, a now of 3 is written,
        // while a late 2 changes nothing.
        for (int most = mostAtOnce; now > most && !mostAtOnce.compare_exchange_weak(most, now);) {
        }
        auto result = m_runner.run(invocation, stop, std::move(handler));
        --m_running;
        ++ended;
        return result;
    }

    QList<QStringList> arguments() const {
        const std::lock_guard lock(m_mutex);
        return m_arguments;
    }

    std::atomic<int> started = 0;
    std::atomic<int> ended = 0;
    std::atomic<int> mostAtOnce = 0;

private:
    ProcessRunner m_runner;
    std::atomic<int> m_running = 0;
    mutable std::mutex m_mutex;
    QList<QStringList> m_arguments;
};

} // namespace quorvelle::test
