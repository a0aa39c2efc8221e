#include "core/services/WorkThreads.h"

#include <atomic>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <thread>

namespace quorvelle {
namespace {

// Lets `allowed` threads start, then fails as a system out of threads does.
struct LimitedStarts {
    explicit LimitedStarts(int allowed) {
        WorkThreads::setStarter([left = std::make_shared<std::atomic<int>>(allowed)](WorkThreads::Task body) {
            if (left->fetch_sub(1) <= 0)
                return false;
            std::thread(std::move(body)).detach();
            return true;
        });
    }
    ~LimitedStarts() { WorkThreads::setStarter({}); }
};

// With no thread to be had, start runs the work on the calling thread and tryStart starts nothing.
TEST(WorkThreads, WithoutThreadsTheWorkRunsOnTheCallersThreadOrIsNotStarted) {
    const LimitedStarts none(0);
    WorkThreads threads(4);
    std::thread::id ranOn;
    threads.start([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    bool ran = false;
    EXPECT_FALSE(threads.tryStart([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

// With one thread and it busy, later work waits for it; an exception ends only its own task; work that
// never started is dropped when the threads go, and nothing waits for it.
TEST(WorkThreads, WorkWaitsForABusyThreadAndWhatNeverStartedIsDropped) {
    const LimitedStarts one(1);
    std::atomic<int> ran = 0;
    std::latch release(1);
    std::latch thirdRunning(1);
    {
        WorkThreads threads(4);
        threads.start([&] {
            release.wait();
            throw std::runtime_error("out of memory");
        });
        threads.start([&] { ++ran; });
        threads.start([&] {
            ++ran;
            thirdRunning.count_down();
            std::this_thread::sleep_for(std::chrono::seconds(1));
        });
        threads.start([&] { ran += 100; }); // still waiting when the threads go
        EXPECT_EQ(ran, 0) << "work for a busy thread ran on the caller's";
        release.count_down();
        thirdRunning.wait();
    }
    EXPECT_EQ(ran, 2);
}

} // namespace
} // namespace quorvelle
