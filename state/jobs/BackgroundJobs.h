#pragma once

#include "core/services/WorkThreads.h"

#include <QFuture>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <concepts>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quorvelle {

namespace jobs_detail {

// What a job's worker and its handles share. `stop` reaches the work; `discarded` is set and read on
// the GUI thread only, so a discard takes effect for the very next delivery.
struct JobCore {
    std::stop_source stop;
    bool discarded = false;
    bool delivered = false; // the result was handed to its callback
    std::atomic<bool> workEnded{false};
    // Posting to the context happens under this lock, and never once the context is gone: an awaited
    // future finishes on the lower layer's own thread, which the owner cannot join.
    std::mutex postMutex;
    bool contextGone = false;

    bool isActive() const { return !discarded && !delivered; }
};

struct NoResult {};
struct NoEvent {};

template <typename T> using ResultBox = std::conditional_t<std::is_void_v<T>, NoResult, T>;
template <typename T> using ResultCallback = std::function<void(ResultBox<T>&&)>;

// The caller's callback, taking the result, or nothing for void work.
template <typename Result, typename OnResult> ResultCallback<Result> resultCallback(OnResult onResult) {
    if constexpr (std::is_void_v<Result>)
        return [onResult = std::move(onResult)](NoResult&&) mutable { onResult(); };
    else
        return [onResult = std::move(onResult)](Result&& result) mutable { onResult(std::move(result)); };
}

// The one queue between a job's threads and the GUI thread: events and then the result, in the order
// they were put in, whichever threads put them. A single posted drain hands over everything queued
// so far, so a fast producer costs one queued call per burst rather than one per event.
template <typename Event, typename Result> class JobChannel : public JobCore {
public:
    using Item = std::variant<Event, ResultBox<Result>>;
    using OnEvent = std::function<void(Event&&)>;
    using OnResult = ResultCallback<Result>;

    JobChannel(QObject* context, OnEvent onEvent, OnResult onResult)
        : m_context(context), m_onEvent(std::move(onEvent)), m_onResult(std::move(onResult)) {}

    static void pushEvent(const std::shared_ptr<JobChannel>& self, Event&& event) {
        push(self, Item(std::in_place_index<0>, std::move(event)));
    }

    static void pushResult(const std::shared_ptr<JobChannel>& self, ResultBox<Result>&& result) {
        push(self, Item(std::in_place_index<1>, std::move(result)));
    }

private:
    static void push(const std::shared_ptr<JobChannel>& self, Item item) {
        const std::lock_guard post(self->postMutex);
        if (self->contextGone)
            return;
        bool postDrain = false;
        {
            const std::lock_guard lock(self->m_mutex);
            self->m_items.push_back(std::move(item));
            postDrain = !std::exchange(self->m_drainPosted, true);
        }
        if (postDrain)
            postDrainOf(self);
    }

    static void postDrainOf(const std::shared_ptr<JobChannel>& self) {
        QMetaObject::invokeMethod(
            self->m_context, [self] { drain(self); }, Qt::QueuedConnection);
    }

public:
    // Callbacks run for at most this long in one turn of the event loop; the rest follows in the next.
    static constexpr std::chrono::milliseconds drainSlice{10};

    // On the GUI thread: deliver what was queued, dropping it once the job has been discarded (a
    // callback may discard its own job, which drops the rest of the burst). A long burst is handed
    // over in slices, so the window repaints and answers between them.
    static void drain(const std::shared_ptr<JobChannel>& self) {
        // What a slice left stays here, ahead of whatever was queued since; each item moves here once.
        std::deque<Item>& items = self->m_taken;
        {
            const std::lock_guard lock(self->m_mutex);
            if (items.empty())
                items.swap(self->m_items);
            else
                items.insert(items.end(), std::make_move_iterator(self->m_items.begin()),
                             std::make_move_iterator(self->m_items.end()));
            self->m_items.clear();
            self->m_drainPosted = false;
        }
        const auto until = std::chrono::steady_clock::now() + drainSlice;
        while (!items.empty()) {
            if (self->discarded) {
                items.clear();
                return;
            }
            if (std::chrono::steady_clock::now() > until) {
                bool postDrain = false;
                {
                    const std::lock_guard lock(self->m_mutex);
                    postDrain = !std::exchange(self->m_drainPosted, true);
                }
                if (postDrain)
                    postDrainOf(self);
                return;
            }
            Item item = std::move(items.front());
            items.pop_front();
            if (auto* event = std::get_if<0>(&item)) {
                if (self->m_onEvent)
                    self->m_onEvent(std::move(*event));
            } else {
                self->delivered = true;
                if (self->m_onResult)
                    self->m_onResult(std::move(std::get<1>(item)));
            }
        }
    }

private:
    // Raw on purpose: the owner's BackgroundJobs joins every worker and cuts awaited futures off before
    // the context's QObject part is destroyed, and Qt removes posted calls of a destroyed receiver.
    QObject* const m_context;
    const OnEvent m_onEvent;
    const OnResult m_onResult;
    std::mutex m_mutex;
    std::deque<Item> m_items;
    bool m_drainPosted = false;
    std::deque<Item> m_taken; // the GUI thread's alone: taken from m_items, not yet delivered
};

} // namespace jobs_detail

// The GUI-thread handle on one background job.
class JobHandle {
public:
    JobHandle() = default;

    // Asks the work to stop; what it still reports, and its result, are delivered as usual.
    void requestStop() const;
    // Asks the work to stop and drops everything it reports from now on, its result included.
    void discard() const;
    // From the start until the result has been delivered or the job was discarded.
    bool isActive() const { return m_core && m_core->isActive(); }
    bool stopRequested() const { return m_core && m_core->stop.stop_requested(); }

private:
    friend class BackgroundJobs;
    explicit JobHandle(std::shared_ptr<jobs_detail::JobCore> core) : m_core(std::move(core)) {}
    std::shared_ptr<jobs_detail::JobCore> m_core;
};

// How a job's work reports events: callable from any thread and any number of threads at once; events
// reach the GUI thread in the order the calls were made.
template <typename Event> class JobEvents {
public:
    template <typename Result>
    explicit JobEvents(std::shared_ptr<jobs_detail::JobChannel<Event, Result>> channel)
        : m_push([channel](Event&& event) {
            jobs_detail::JobChannel<Event, Result>::pushEvent(channel, std::move(event));
        }) {}

    void operator()(Event event) const { m_push(std::move(event)); }

private:
    std::function<void(Event&&)> m_push;
};

// The one way state objects run work off the GUI thread. Each job gets a stop token; its events and
// then its result are delivered to the callbacks on the context's (GUI) thread, in order, and nothing
// is delivered once the job is discarded or the context is gone. A state object keeps one of these as
// a member, declared after the fields its callbacks touch, so that its destruction discards every job
// and waits for the workers (which end soon once stopped) before those fields go away.
class BackgroundJobs {
public:
    explicit BackgroundJobs(QObject* context);
    ~BackgroundJobs();
    BackgroundJobs(const BackgroundJobs&) = delete;
    BackgroundJobs& operator=(const BackgroundJobs&) = delete;

    // Runs `work(stop)` off the GUI thread; `onResult(result)` (or `onResult()` for void work)
    // follows on the GUI thread.
    template <typename Work, typename OnResult> JobHandle run(Work work, OnResult onResult) {
        using Result = std::invoke_result_t<Work, std::stop_token>;
        return start<jobs_detail::NoEvent, Result>(
            [work = std::move(work)](std::stop_token stop, const JobEvents<jobs_detail::NoEvent>&) mutable {
                return work(stop);
            },
            std::function<void(jobs_detail::NoEvent &&)>{}, std::move(onResult));
    }

    // Runs `work(stop, events)` off the GUI thread; every `events(e)` becomes `onEvent(e)` on the
    // GUI thread, and the result follows the last event.
    template <typename Event, typename Work, typename OnEvent, typename OnResult>
    JobHandle runWithEvents(Work work, OnEvent onEvent, OnResult onResult) {
        using Result = std::invoke_result_t<Work, std::stop_token, const JobEvents<Event>&>;
        return start<Event, Result>(std::move(work), std::function<void(Event &&)>(std::move(onEvent)),
                                    std::move(onResult));
    }

    // Delivers the result of work a lower layer already runs on its own thread (the Recipe library's
    // futures), through the same queue: futures that finish in order are delivered in order. A
    // requested stop cannot reach such work; discarding drops its result.
    template <typename T, typename OnResult> JobHandle await(QFuture<T> future, OnResult onResult) {
        using Channel = jobs_detail::JobChannel<jobs_detail::NoEvent, T>;
        auto channel = std::make_shared<Channel>(m_context, std::function<void(jobs_detail::NoEvent &&)>{},
                                                 jobs_detail::resultCallback<T>(std::move(onResult)));
        channel->workEnded = true; // no thread of ours to wait for
        std::erase_if(m_awaited, [](const auto& core) { return core.expired(); });
        m_awaited.push_back(channel);
        future.then(QtFuture::Launch::Sync, [channel](QFuture<T> finished) {
            // A future that ends without a result (its library went away) delivers nothing.
            if constexpr (std::is_void_v<T>) {
                if (!finished.isCanceled())
                    Channel::pushResult(channel, jobs_detail::NoResult{});
            } else if (finished.resultCount() > 0) {
                // A copy: takeResult would reset the promise's state and run the continuation again.
                Channel::pushResult(channel, finished.result());
            }
        });
        return JobHandle(channel);
    }

    // Jobs started here whose work has not ended yet.
    std::size_t runningCount() const;

private:
    template <typename Event, typename Result, typename Work, typename OnResult>
    JobHandle start(Work work, std::function<void(Event&&)> onEvent, OnResult onResult) {
        using Channel = jobs_detail::JobChannel<Event, Result>;
        std::erase_if(m_started, [](const auto& core) { return bool(core->workEnded); });
        auto channel = std::make_shared<Channel>(m_context, std::move(onEvent),
                                                 jobs_detail::resultCallback<Result>(std::move(onResult)));
        std::stop_token stop = channel->stop.get_token();
        // The pool wants a copyable task; the work may hold what cannot be copied.
        auto task = std::make_shared<Work>(std::move(work));
        m_started.push_back(channel);
        // On a thread of the pool; with none to be had, on this one (its result still comes later, as
        // every result does).
        m_threads.start([channel, stop, task] {
            const struct Ended {
                Channel& channel;
                ~Ended() { channel.workEnded = true; }
            } ended{*channel};
            const JobEvents<Event> events(channel);
            if constexpr (std::is_void_v<Result>) {
                (*task)(stop, events);
                Channel::pushResult(channel, jobs_detail::NoResult{});
            } else {
                Channel::pushResult(channel, (*task)(stop, events));
            }
        });
        return JobHandle(channel);
    }

    QObject* const m_context;
    std::vector<std::shared_ptr<jobs_detail::JobCore>> m_started; // whose work may still run
    // Threads are kept for a while and reused, so a job costs no thread of its own; the bound is far
    // above what the state objects run at once, so no job waits for another while threads can be made.
    WorkThreads m_threads{256};
    std::vector<std::weak_ptr<jobs_detail::JobCore>> m_awaited; // cut off from the context at the end
};

} // namespace quorvelle
