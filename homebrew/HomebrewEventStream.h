#pragma once

#include "homebrew/HomebrewError.h"
#include "homebrew/HomebrewEvent.h"

#include <condition_variable>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace quorvelle {

// The consumer's end of a formula operation: an unbounded queue of output events that ends normally
// when brew succeeded, or with the error. The producer never waits for the consumer. Dropping the
// stream (or cancel()) stops the producer, which ends the running brew. Destroying it waits for the
// producer to end, which after a cancel can take the runner's grace period: a thread that must not
// block calls cancel() and drops the stream once it has finished (see setWakeUp).
class HomebrewEventStream {
public:
    using Completion = std::expected<void, HomebrewError>;

    // The producer's side, handed to the work: safe to use from any thread.
    class Continuation {
    public:
        void yield(HomebrewEvent event) const;
        // Only the first finish counts; later ones have no effect.
        void finish(Completion completion) const;

    private:
        friend class HomebrewEventStream;
        struct Shared;
        explicit Continuation(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
        std::shared_ptr<Shared> m_shared;
    };

    using Body = std::function<void(const Continuation&, std::stop_token)>;

    // Starts `body` on a thread of its own; it must finish the continuation.
    explicit HomebrewEventStream(Body body);
    ~HomebrewEventStream();

    HomebrewEventStream(const HomebrewEventStream&) = delete;
    HomebrewEventStream& operator=(const HomebrewEventStream&) = delete;

    // Waits for the next event; none once the stream has finished and every event was taken.
    std::optional<HomebrewEvent> next();
    // The next event if one is queued, without waiting.
    std::optional<HomebrewEvent> tryNext();
    bool isFinished() const;
    // Waits until the stream has finished and returns how it ended (events may still be queued).
    Completion completion() const;

    // Called (from the producer's thread) after every event and after the end, for consumers that
    // prefer to be woken than to wait. Set it before reading; it may be called once at once.
    void setWakeUp(std::function<void()> wakeUp);

    // The consumer stops listening: the producer is asked to stop.
    void cancel();

private:
    std::shared_ptr<Continuation::Shared> m_shared;
    std::jthread m_producer;
};

} // namespace quorvelle
