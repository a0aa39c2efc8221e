#include "execution/engine/WorkerPool.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <latch>
#include <set>
#include <thread>

namespace quorvelle {
namespace {

using Pool = WorkerPool<int>;

// A gate jobs wait at until the test opens it.
struct Gate {
    std::promise<void> opened;
    std::shared_future<void> future = opened.get_future().share();
    void open() { opened.set_value(); }
    void wait() const { future.wait(); }
};

TEST(WorkerPool, OneJobAtATimeReusesOneWorker) {
    Pool pool;
    std::set<std::thread::id> threads;
    std::mutex lock;
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        pool.submit([&, i] {
            std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
            return Pool::Outcome{i, {}};
        });
        EXPECT_EQ(pool.next(), i);
    }
    EXPECT_EQ(pool.workerCount(), 1u);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}

TEST(WorkerPool, AddsAWorkerOnlyWhenEveryWorkerIsBusy) {
    Pool pool;
    Gate release;
    std::latch running(3);
    for (int i = 0; i < 3; ++i)
        pool.submit([&, i] {
            running.count_down();
            release.wait();
            return Pool::Outcome{i, {}};
        });
    // All three run at once, each on its own worker.
    running.wait();
    EXPECT_EQ(pool.workerCount(), 3u);
    release.open();
    std::multiset<int> results{pool.next(), pool.next(), pool.next()};
    EXPECT_EQ(results, (std::multiset<int>{0, 1, 2}));

    // Once they are free again, the same workers take the next jobs.
    Gate second;
    std::latch secondRunning(3);
    for (int i = 0; i < 3; ++i)
        pool.submit([&, i] {
            secondRunning.count_down();
            second.wait();
            return Pool::Outcome{10 + i, {}};
        });
    secondRunning.wait();
    EXPECT_EQ(pool.workerCount(), 3u);
    second.open();
    EXPECT_EQ(pool.next() + pool.next() + pool.next(), 33);
}

TEST(WorkerPool, EveryJobRunsOnceAndEveryResultComesBackOnce) {
    constexpr int jobs = 400;
    constexpr int inFlightLimit = 4;
    std::vector<std::atomic<int>> runs(jobs);
    std::vector<int> returned(jobs, 0);
    Pool pool;
    int submitted = 0;
    int inFlight = 0;
    while (submitted < jobs || inFlight > 0) {
        while (inFlight < inFlightLimit && submitted < jobs) {
            const int index = submitted++;
            pool.submit([&runs, index] {
                ++runs[static_cast<std::size_t>(index)];
                return Pool::Outcome{index, {}};
            });
            ++inFlight;
        }
        ++returned[static_cast<std::size_t>(pool.next())];
        --inFlight;
    }
    for (int i = 0; i < jobs; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[static_cast<std::size_t>(i)], 1);
        EXPECT_EQ(returned[static_cast<std::size_t>(i)], 1);
    }
    // Never more workers than jobs held at once.
    EXPECT_LE(pool.workerCount(), static_cast<std::size_t>(inFlightLimit));
}

TEST(WorkerPool, AfterwardsRunsOnceTheResultIsHandedBackAndFinishWaitsForIt) {
    Pool pool;
    Gate mayClean;
    std::atomic<bool> cleaned = false;
    pool.submit([&] {
        return Pool::Outcome{7, [&] {
                                 mayClean.wait();
                                 cleaned = true;
                             }};
    });
    // The result arrives while its clean-up is still held.
    EXPECT_EQ(pool.next(), 7);
    EXPECT_FALSE(cleaned);

    // A clean-up holds no worker: the next job runs on the same one.
    pool.submit([] { return Pool::Outcome{8, {}}; });
    EXPECT_EQ(pool.next(), 8);
    EXPECT_EQ(pool.workerCount(), 1u);

    mayClean.open();
    pool.finish();
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(pool.workerCount(), 0u);
}

// Threads of this process, as the kernel counts them.
std::size_t processThreads() {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                  std::filesystem::directory_iterator()));
}

TEST(WorkerPool, SlowCleanUpsRunInTurnOnOneThreadAndAddNoWorkers) {
    constexpr int jobs = 60;
    constexpr int inFlightLimit = 4;
    const std::size_t before = processThreads();
    Gate mayClean;
    std::mutex lock;
    std::vector<int> handedBack;
    std::vector<int> cleanedUp;
    std::set<std::thread::id> cleaners;
    std::size_t peak = 0;
    {
        Pool pool;
        int submitted = 0;
        int inFlight = 0;
        while (submitted < jobs || inFlight > 0) {
            while (inFlight < inFlightLimit && submitted < jobs) {
                const int index = submitted++;
                pool.submit([&, index] {
                    return Pool::Outcome{index, [&, index] {
                                             mayClean.wait();
                                             std::lock_guard guard(lock);
                                             cleanedUp.push_back(index);
                                             cleaners.insert(std::this_thread::get_id());
                                         }};
                });
                ++inFlight;
            }
            handedBack.push_back(pool.next());
            --inFlight;
            peak = std::max(peak, processThreads());
        }
        // Every job ran while the clean-ups waited, on no more workers than jobs held at once.
        EXPECT_LE(pool.workerCount(), static_cast<std::size_t>(inFlightLimit));
        EXPECT_LE(peak, before + inFlightLimit + 1);
        mayClean.open();
    }
    EXPECT_EQ(cleanedUp, handedBack);
    EXPECT_EQ(cleaners.size(), 1u);
    // A joined thread can stay listed for a moment after its join returns, until the kernel has let it go.
    for (int i = 0; i < 100 && processThreads() != before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(processThreads(), before);
}

TEST(WorkerPool, FinishOrDestructionRunsEveryJobSubmittedAndJoins) {
    std::atomic<int> ran = 0;
    std::atomic<int> cleaned = 0;
    Gate release;
    {
        Pool pool;
        for (int i = 0; i < 5; ++i)
            pool.submit([&, i] {
                release.wait();
                ++ran;
                return Pool::Outcome{i, [&] { ++cleaned; }};
            });
        release.open();
        // No result is taken: the destructor still lets every job and clean-up finish.
    }
    EXPECT_EQ(ran, 5);
    EXPECT_EQ(cleaned, 5);

    // A finished pool takes jobs again; results not taken before finish() stay.
    Pool pool;
    pool.submit([] { return Pool::Outcome{1, {}}; });
    pool.finish();
    pool.submit([] { return Pool::Outcome{2, {}}; });
    EXPECT_EQ(pool.next() + pool.next(), 3);
}

} // namespace
} // namespace quorvelle
