#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace quorvelle {

// The files of one run in progress, for a file whose tool could not be started, or whose file could
// not be opened, for want of open files or processes: the descriptors and processes another file
// holds are freed when it finishes, so the file waits for that and tries again. Safe from any thread.
class ToolStartGate {
public:
    void fileStarted() {
        std::lock_guard guard(m_lock);
        ++m_running;
    }

    void fileFinished() {
        {
            std::lock_guard guard(m_lock);
            --m_running;
            ++m_finished;
        }
        m_changed.notify_all();
    }

    // Taken before a tool is started, for waitForAnotherFile.
    std::uint64_t finishedSoFar() {
        std::lock_guard guard(m_lock);
        return m_finished;
    }

    // Waits until another file of the run has finished since `finishedBefore` was taken: true then,
    // at once when one already has; false at once when no other file is running (the others, if
    // any, wait themselves, so nothing would free anything), or on stop.
    bool waitForAnotherFile(std::uint64_t finishedBefore, std::stop_token stop) {
        // Made before the lock is taken and ended after it is let go: the callback takes the lock, so
        // it can neither run nor be waited for while this thread holds it.
        const std::stop_callback wake(stop, [this] {
            std::lock_guard guard(m_lock);
            m_changed.notify_all();
        });
        std::unique_lock guard(m_lock);
        if (m_finished != finishedBefore)
            return true;
        if (m_running <= 1 || stop.stop_requested())
            return false;
        --m_running; // a waiting file holds nothing another could wait for
        m_changed.wait(guard, [&] { return m_finished != finishedBefore || stop.stop_requested(); });
        ++m_running;
        return m_finished != finishedBefore;
    }

    // Runs `attempt`, and again each time another file of the run finishes while `isShort` says its
    // result failed for want of descriptors or processes; once when there is no gate.
    template <typename Attempt, typename IsShort>
    static auto retrying(ToolStartGate* gate, std::stop_token stop, Attempt attempt, IsShort isShort) {
        std::uint64_t finished = gate ? gate->finishedSoFar() : 0;
        auto result = attempt();
        while (gate && isShort(result) && gate->waitForAnotherFile(finished, stop)) {
            finished = gate->finishedSoFar();
            result = attempt();
        }
        return result;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_running = 0; // started, not finished and not waiting here
    std::uint64_t m_finished = 0;
};

} // namespace quorvelle
