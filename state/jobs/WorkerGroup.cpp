#include "state/jobs/WorkerGroup.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvelle {

namespace {

// The copies still running on other threads; shared with them, so the last one's signal never
// touches a caller that has already returned.
struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t count = 0;

    void end() {
        const std::lock_guard lock(mutex);
        --count;
        ended.notify_all();
    }
    void waitForAll() {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return count == 0; });
    }
};

} // namespace

void runOnThreads(WorkThreads* pool, std::size_t count, const std::function<void()>& work) {
    if (count == 0)
        return;
    if (!pool) {
        std::vector<std::jthread> threads;
        // The copies share their items, so when the system can make no more threads the ones there
        // are (the calling thread at least) do all the work.
        try {
            for (std::size_t i = 1; i < count; ++i)
                threads.emplace_back(work);
        } catch (const std::system_error&) {
        }
        work();
        return;
    }
    const auto running = std::make_shared<Running>();
    for (std::size_t i = 1; i < count; ++i) {
        {
            const std::lock_guard lock(running->mutex);
            ++running->count;
        }
        const bool started = pool->tryStart([running, &work] {
            const struct End {
                Running& running;
                ~End() { running.end(); }
            } end{*running};
            work();
        });
        if (!started) {
            running->end();
            break; // the threads there are do the rest
        }
    }
    try {
        work();
    } catch (...) {
        running->waitForAll(); // the others still use `work`
        throw;
    }
    running->waitForAll();
}

} // namespace quorvelle
