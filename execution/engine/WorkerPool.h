#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvelle {

// Threads that run jobs and hand their results back to the one thread that submits them. Workers are
// reused, so no thread is made or joined between one job and the next; a worker is added only when
// every worker is busy with a job, so there are never more workers than jobs held at once. Clean-ups
// run in turn on one thread more, so neither a worker nor the next job waits for one. The submitter
// bounds how many jobs run at a time by how many results it waits for before it submits more. Every
// call but the jobs' own comes from the submitter.
template <typename Result> class WorkerPool {
public:
    struct Outcome {
        Result result;
        // Run after the result is handed back, on the clean-up thread, in the order the results came
        // back (removing a work folder).
        std::function<void()> afterwards;
    };
    using Job = std::function<Outcome()>;

    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() { finish(); }

    // Hands the job to a free worker, or to a new one when none is free. When the system can make no
    // thread, the job waits for a busy worker, or, with none, runs here before submit returns.
    void submit(Job job) {
        bool queued = true;
        {
            std::lock_guard guard(m_lock);
            // Only the submitter adds jobs and workers, and busy workers only become free, so this
            // never leaves a submitted job without a worker.
            if (m_workers.size() <= m_busyWorkers + m_jobs.size())
                try {
                    m_workers.emplace_back([this] { work(); });
                } catch (const std::system_error&) {
                    queued = !m_workers.empty();
                }
            if (queued)
                m_jobs.push_back(std::move(job));
        }
        if (!queued) {
            runHere(std::move(job));
            return;
        }
        m_jobsChanged.notify_one();
    }

    // The next result in the order the jobs finish; waits for one. Call it at most once per job.
    Result next() {
        std::unique_lock guard(m_lock);
        m_resultsChanged.wait(guard, [this] { return !m_results.empty(); });
        Result result = std::move(m_results.front());
        m_results.pop_front();
        return result;
    }

    // Waits until every submitted job and its `afterwards` have run, then ends the threads. Results
    // not yet taken stay for next(); a later submit starts a worker again.
    void finish() {
        {
            std::lock_guard guard(m_lock);
            m_finishing = true;
        }
        m_jobsChanged.notify_all();
        m_workers.clear(); // joins
        {
            std::lock_guard guard(m_lock);
            m_workersEnded = true; // no job is left to add a clean-up
        }
        m_cleanupsChanged.notify_all();
        if (m_cleaner.joinable())
            m_cleaner.join();
        std::lock_guard guard(m_lock);
        m_finishing = false;
        m_workersEnded = false;
    }

    // Threads made for jobs so far and not yet ended by finish(); the clean-up thread is not one.
    std::size_t workerCount() const {
        std::lock_guard guard(m_lock);
        return m_workers.size();
    }

private:
    void work() {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_jobsChanged.wait(guard, [this] { return m_finishing || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_busyWorkers;
            guard.unlock();

            Outcome outcome = job();
            guard.lock();
            // Free before the result is seen, so the submitter's next job finds this worker.
            --m_busyWorkers;
            handBack(guard, std::move(outcome));
        }
    }

    // Runs a job on the submitter as a worker would; only when no worker exists.
    void runHere(Job job) {
        Outcome outcome = job();
        std::unique_lock guard(m_lock);
        handBack(guard, std::move(outcome));
    }

    void handBack(std::unique_lock<std::mutex>& guard, Outcome outcome) {
        m_results.push_back(std::move(outcome.result));
        if (outcome.afterwards) {
            m_cleanups.push_back(std::move(outcome.afterwards));
            if (!m_cleaner.joinable())
                try {
                    m_cleaner = std::jthread([this] { clean(); });
                } catch (const std::system_error&) {
                    // No thread to spare: this one cleans up before it takes the next job.
                    std::function<void()> cleanup = std::move(m_cleanups.back());
                    m_cleanups.pop_back();
                    guard.unlock();
                    cleanup();
                    guard.lock();
                }
            m_cleanupsChanged.notify_one();
        }
        m_resultsChanged.notify_one();
    }

    // Clean-ups mostly remove folders from one parent, which the file system does one at a time
    // anyway, so one thread does them all.
    void clean() {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_cleanupsChanged.wait(guard, [this] { return m_workersEnded || !m_cleanups.empty(); });
            if (m_cleanups.empty())
                return;
            std::function<void()> cleanup = std::move(m_cleanups.front());
            m_cleanups.pop_front();
            guard.unlock();
            cleanup();
            guard.lock();
        }
    }

    mutable std::mutex m_lock;
    std::condition_variable m_jobsChanged;
    std::condition_variable m_resultsChanged;
    std::condition_variable m_cleanupsChanged;
    std::deque<Job> m_jobs;       // submitted, not yet taken by a worker
    std::deque<Result> m_results; // handed back, not yet taken by next()
    std::deque<std::function<void()>> m_cleanups;
    std::size_t m_busyWorkers = 0; // running a job
    bool m_finishing = false;
    bool m_workersEnded = false;
    // Last, so no thread outlives the members it uses.
    std::jthread m_cleaner; // started with the first clean-up
    std::vector<std::jthread> m_workers;
};

} // namespace quorvelle
