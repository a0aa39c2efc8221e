/*
 * Runs tasks on detached threads that are reused until they have been idle too long. Both start
 * methods go through startKeeping, which queues for a spare idle thread or makes a new one; when
 * it refuses, start queues behind a busy thread or runs the task itself. The counts and the queue
 * sit in one State, guarded by its mutex and shared with each thread. Nothing is joined: closing
 * waits until the thread count is back to zero.
 */
#include "core/services/WorkThreads.h"

#include "core/services/AppLog.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace quorvelle {

namespace {

std::mutex starterMutex;
// Call with starterMutex held, for as long as the reference is used.
WorkThreads::Starter& currentStarter() {
    static WorkThreads::Starter starter;
    return starter;
}

bool startThread(WorkThreads::Task body) {
    WorkThreads::Starter starter;
    {
        const std::lock_guard lock(starterMutex);
        // Copied so that the starter runs outside the lock and may itself call setStarter.
        starter = currentStarter();
    }
    if (starter)
        return starter(std::move(body));
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

void runGuarded(const WorkThreads::Task& task) {
    try {
        task();
    } catch (const std::exception& error) {
        qCWarning(AppLog::app()).noquote() << "A background task failed:" << error.what();
    } catch (...) {
        qCWarning(AppLog::app()).noquote() << "A background task failed";
    }
}

} // namespace

// Shared with the threads, which may still be returning when the owner has gone.
struct WorkThreads::State {
    std::mutex mutex;
    std::condition_variable work; // a task waits, or the threads are to end
    std::condition_variable done; // a task or a thread ended
    std::deque<Task> waiting;
    std::size_t threads = 0;
    std::size_t idle = 0;
    std::size_t running = 0;
    bool closed = false;
    std::size_t mostThreads = 1;
    std::chrono::milliseconds idleExpiry{0};

    // A thread's life: its first task, then whatever waits, until it has been idle too long or the
    // owner closes.
    static void serve(const std::shared_ptr<State>& state, Task first) {
        runGuarded(first);
        // Frees what the task captured before the lock is taken: a destructor that calls back into
        // this object would otherwise deadlock.
        first = nullptr;
        std::unique_lock lock(state->mutex);
        --state->running;
        state->done.notify_all();
        for (;;) {
            if (state->waiting.empty() && !state->closed) {
                ++state->idle;
                state->work.wait_for(lock, state->idleExpiry,
                                     [&] { return !state->waiting.empty() || state->closed; });
                --state->idle;
            }
            if (state->waiting.empty() || state->closed)
                break;
            Task task = std::move(state->waiting.front());
            state->waiting.pop_front();
            ++state->running;
            lock.unlock();
            runGuarded(task);
            task = nullptr;
            lock.lock();
            --state->running;
            state->done.notify_all();
        }
        // Still under the lock that saw the queue empty, so no task can be queued for this thread
        // between its decision to leave and the lower count.
        --state->threads;
        state->done.notify_all();
    }
};

void WorkThreads::setStarter(Starter starter) {
    const std::lock_guard lock(starterMutex);
    currentStarter() = std::move(starter);
}

WorkThreads::WorkThreads(std::size_t mostThreads, std::chrono::milliseconds idleExpiry)
    : m_state(std::make_shared<State>()) {
    // A limit of 0 would make startKeeping refuse every task.
    m_state->mostThreads = std::max<std::size_t>(mostThreads, 1);
    m_state->idleExpiry = idleExpiry;
}

WorkThreads::~WorkThreads() {
    dropWaitingAndWait();
}

bool WorkThreads::startKeeping(Task& task) {
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    if (state.closed)
        return false;
    // A woken thread counts as idle until it has the lock again, so each waiting task already
    // claims one. With 2 idle and 1 waiting there is a spare; with 1 and 1 a new thread is needed.
    if (state.idle > state.waiting.size()) {
        state.waiting.push_back(std::move(task));
        state.work.notify_one();
        return true;
    }
    if (state.threads >= state.mostThreads)
        return false;
    // Counted before the lock is released, so other callers can't pass the limit meanwhile and
    // dropWaitingAndWait waits for this thread too.
    ++state.threads;
    ++state.running;
    lock.unlock();
    // Held apart, so a thread that could not be made hands the task back.
    auto first = std::make_shared<Task>(std::move(task));
    if (startThread([state = m_state, first] { State::serve(state, std::move(*first)); }))
        return true;
    task = std::move(*first);
    lock.lock();
    --state.threads;
    --state.running;
    state.done.notify_all();
    return false;
}

bool WorkThreads::tryStart(Task task) {
    return startKeeping(task);
}

void WorkThreads::start(Task task) {
    if (startKeeping(task))
        return;
    {
        State& state = *m_state;
        const std::lock_guard lock(state.mutex);
        if (!state.closed && state.threads > 0) {
            state.waiting.push_back(std::move(task));
            state.work.notify_one();
            return;
        }
    }
    runGuarded(task);
}

void WorkThreads::dropWaitingAndWait() {
    State& state = *m_state;
    // Declared before the lock and destroyed after it is released, so the dropped tasks'
    // destructors run without the mutex.
    std::deque<Task> dropped;
    std::unique_lock lock(state.mutex);
    state.closed = true;
    dropped.swap(state.waiting);
    state.work.notify_all();
    // Idle threads count too, woken by the notify above. A task must not call this on its own
    // object: it would wait for its own thread to end.
    state.done.wait(lock, [&] { return state.threads == 0; });
    lock.unlock();
}

} // namespace quorvelle
