#include "state/jobs/WorkerGroup.h"

#include <latch>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvelle {

void runOnThreads(QThreadPool* pool, std::size_t count, const std::function<void()>& work) {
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
    std::latch done(static_cast<std::ptrdiff_t>(count - 1));
    for (std::size_t i = 1; i < count; ++i)
        pool->start([&] {
            work();
            done.count_down();
        });
    work();
    done.wait();
}

} // namespace quorvelle
