#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvelle {

// Threads that run jobs and hand their results back to the one thread that submits them. Workers are
// reused, so no thread is made or joined between one job and the next; a worker is added only when
// every worker is busy, so there are never more workers than jobs (with their clean-ups) held at once.
// The submitter bounds how many jobs run at a time by how many results it waits for before it submits
// more. Every call but the jobs' own comes from the submitter.
template <typename Result> class WorkerPool {
public:
    struct Outcome {
        Result result;
        // Run by the worker after the result is handed back, so the submitter need not wait for it
        // (removing a work folder); the worker counts as busy until it returns.
        std::function<void()> afterwards;
    };
    using Job = std::function<Outcome()>;

    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool() { finish(); }

    // Hands the job to a free worker, or to a new one when none is free.
    void submit(Job job) {
        {
            std::lock_guard guard(m_lock);
            // Only the submitter adds jobs and workers, and busy workers only become free, so this
            // never leaves a submitted job without a worker.
            if (m_workers.size() <= m_busyWorkers + m_jobs.size())
                m_workers.emplace_back([this] { work(); });
            m_jobs.push_back(std::move(job));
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

    // Waits until every submitted job and its `afterwards` have run, then ends the workers. Results
    // not yet taken stay for next(); a later submit starts a worker again.
    void finish() {
        {
            std::lock_guard guard(m_lock);
            m_finishing = true;
        }
        m_jobsChanged.notify_all();
        m_workers.clear(); // joins
        std::lock_guard guard(m_lock);
        m_finishing = false;
    }

    // Threads made so far and not yet ended by finish().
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
            m_results.push_back(std::move(outcome.result));
            // Free before the result is seen, so the submitter's next job finds this worker.
            if (!outcome.afterwards)
                --m_busyWorkers;
            m_resultsChanged.notify_one();
            if (!outcome.afterwards)
                continue;
            guard.unlock();
            outcome.afterwards();
            guard.lock();
            --m_busyWorkers;
        }
    }

    mutable std::mutex m_lock;
    std::condition_variable m_jobsChanged;
    std::condition_variable m_resultsChanged;
    std::deque<Job> m_jobs;       // submitted, not yet taken by a worker
    std::deque<Result> m_results; // handed back, not yet taken by next()
    std::size_t m_busyWorkers = 0;
    bool m_finishing = false;
    std::vector<std::jthread> m_workers; // last, so no worker outlives the members it uses
};

} // namespace quorvelle
