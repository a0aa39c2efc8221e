#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace quorvelle {

// Threads kept for a while and reused, for work handed off the calling thread. Unlike a pool that
// starts its threads blindly, it knows when the system made no thread: the work then waits for a
// thread of its own that is busy, runs on the calling thread, or is not started, as the caller chooses;
// nothing handed over is left where no thread will ever run it. No exception leaves one of its
// threads (it is logged), and work still waiting when it goes is dropped, never waited for.
class WorkThreads {
public:
    using Task = std::function<void()>;
    // Starts a thread running `body` and lets it run on its own; false when the system made none.
    using Starter = std::function<bool(Task body)>;

    explicit WorkThreads(std::size_t mostThreads,
                         std::chrono::milliseconds idleExpiry = std::chrono::seconds(30));
    // Drops the work that never started and waits for the work that did.
    ~WorkThreads();
    WorkThreads(const WorkThreads&) = delete;
    WorkThreads& operator=(const WorkThreads&) = delete;

    // Runs the task on an idle thread or a new one; false, with nothing started, when neither is there.
    bool tryStart(Task task);
    // Runs the task on an idle thread or a new one; else, when this has threads and all are busy, on
    // the first of them to be free; else on the calling thread, before returning.
    void start(Task task);
    // Drops the work that never started and waits for the work that did; later work is refused
    // (tryStart answers false, start runs it on the calling thread).
    void dropWaitingAndWait();

    // The way threads are started from now on, process-wide: for tests, a starter that fails as a
    // system out of threads or memory does. Empty: std::thread.
    static void setStarter(Starter starter);

private:
    struct State;
    bool startKeeping(Task& task);
    std::shared_ptr<State> m_state;
};

} // namespace quorvelle
