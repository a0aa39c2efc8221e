/*
 * Carries output events from a producer thread to a consumer through one queue guarded by one
 * mutex. The body writes through a Continuation that shares its state with the stream, and the
 * first completion closes the queue to new events. Events queued before that can still be taken,
 * so a consumer reads until next() gives nothing and then asks how the stream ended.
 */
#include "homebrew/HomebrewEventStream.h"

namespace quorvelle {

struct HomebrewEventStream::Continuation::Shared {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::deque<HomebrewEvent> events;
    std::optional<Completion> completion;
    std::function<void()> wakeUp;

    // Takes the lock held and leaves it released. The function is copied under the lock but called
    // outside it, because it may call back into the stream, for example tryNext(), which locks the
    // same mutex.
    void notify(std::unique_lock<std::mutex>& lock) {
        auto wake = wakeUp;
        lock.unlock();
        changed.notify_all();
        if (wake)
            wake();
    }
};

void HomebrewEventStream::Continuation::yield(HomebrewEvent event) const {
    std::unique_lock lock(m_shared->mutex);
    // Output that arrives after the end is dropped, so no event can follow an end the consumer has
    // seen.
    if (m_shared->completion)
        return;
    m_shared->events.push_back(std::move(event));
    m_shared->notify(lock);
}

void HomebrewEventStream::Continuation::finish(Completion completion) const {
    std::unique_lock lock(m_shared->mutex);
    if (m_shared->completion)
        return;
    m_shared->completion = std::move(completion);
    m_shared->notify(lock);
}

HomebrewEventStream::HomebrewEventStream(Body body) : m_shared(std::make_shared<Continuation::Shared>()) {
    m_producer =
        std::jthread([continuation = Continuation(m_shared), body = std::move(body)](std::stop_token stop) {
            body(continuation, stop);
            // A body must finish; should it not, the consumer still sees an end rather than waiting forever.
            continuation.finish(
                std::unexpected(HomebrewError(ProcessRunnerError{ProcessRunnerError::Kind::cancelled, {}})));
        });
}

HomebrewEventStream::~HomebrewEventStream() {
    cancel();
    // The jthread joins here, after the producer has ended its brew process.
}

std::optional<HomebrewEvent> HomebrewEventStream::next() {
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait(lock,
                           [this] { return !m_shared->events.empty() || m_shared->completion.has_value(); });
    // Queued events come before the end: the result is empty only when the queue is drained and a
    // completion is set.
    if (m_shared->events.empty())
        return std::nullopt;
    HomebrewEvent event = std::move(m_shared->events.front());
    m_shared->events.pop_front();
    return event;
}

std::optional<HomebrewEvent> HomebrewEventStream::tryNext() {
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->events.empty())
        return std::nullopt;
    HomebrewEvent event = std::move(m_shared->events.front());
    m_shared->events.pop_front();
    return event;
}

bool HomebrewEventStream::isFinished() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->completion.has_value();
}

HomebrewEventStream::Completion HomebrewEventStream::completion() const {
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait(lock, [this] { return m_shared->completion.has_value(); });
    // Returned as a copy, so it can be asked for again.
    return *m_shared->completion;
}

void HomebrewEventStream::setWakeUp(std::function<void()> wakeUp) {
    std::unique_lock lock(m_shared->mutex);
    m_shared->wakeUp = std::move(wakeUp);
    // What was queued before the function was set has already been announced, so it is called once
    // here, on the caller's thread. Checking under the same lock that stores it lets no event slip
    // between the two.
    const bool pending = !m_shared->events.empty() || m_shared->completion.has_value();
    auto wake = m_shared->wakeUp;
    lock.unlock();
    if (pending && wake)
        wake();
}

void HomebrewEventStream::cancel() {
    // Only a request: the body has to heed its stop token, and what is queued stays readable.
    m_producer.request_stop();
}

} // namespace quorvelle
