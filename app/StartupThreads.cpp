#include "app/StartupThreads.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <sys/resource.h>
#include <vector>

namespace quorvelle {

namespace {

constexpr std::size_t mebibyte = std::size_t(1) << 20;
// Room enough for libvips', FFmpeg's and poppler's deepest calls; glibc's own default is 8 MiB.
constexpr std::size_t limitedStackSize = 2 * mebibyte;
// malloc reserves this much address space for each arena past the first.
constexpr std::size_t arenaReservation = 64 * mebibyte;
// Painting splits its work into pieces but needs no more than a few threads to finish them.
constexpr std::size_t limitedPoolThreads = 2;

std::optional<std::size_t> addressSpaceLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::size_t>(limit.rlim_cur);
}

// How many threads the system makes now, up to `wanted`: each made one waits until all are counted,
// so that every one holds its stack while the next is made.
std::size_t threadsToBeMade(std::size_t wanted) {
    struct Gate {
        std::mutex mutex;
        std::condition_variable open;
        bool released = false;
    } gate;
    const auto wait = [](void* argument) -> void* {
        auto& shared = *static_cast<Gate*>(argument);
        std::unique_lock lock(shared.mutex);
        shared.open.wait(lock, [&] { return shared.released; });
        return nullptr;
    };
    std::vector<pthread_t> made;
    made.reserve(wanted);
    while (made.size() < wanted) {
        pthread_t thread{};
        if (::pthread_create(&thread, nullptr, +wait, &gate) != 0)
            break;
        made.push_back(thread);
    }
    {
        const std::lock_guard lock(gate.mutex);
        gate.released = true;
    }
    gate.open.notify_all();
    for (const pthread_t thread : made)
        ::pthread_join(thread, nullptr);
    return made.size();
}

} // namespace

void fitThreadsToAddressSpace() {
    const std::optional<std::size_t> limit = addressSpaceLimit();
    if (!limit)
        return;
    // A quarter of the room for arenas; the main one (the heap) is always there.
    ::mallopt(M_ARENA_MAX, static_cast<int>(std::clamp<std::size_t>(*limit / 4 / arenaReservation, 1, 8)));
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) != 0)
        return;
    std::size_t stackSize = 0;
    if (::pthread_attr_getstacksize(&attributes, &stackSize) == 0 && stackSize > limitedStackSize &&
        ::pthread_attr_setstacksize(&attributes, limitedStackSize) == 0)
        ::pthread_setattr_default_np(&attributes);
    ::pthread_attr_destroy(&attributes);
}

std::size_t startQtPoolThreads() {
    QThreadPool* pool = QThreadPool::globalInstance();
    const std::size_t ideal = static_cast<std::size_t>(std::max(QThread::idealThreadCount(), 1));
    // Without such a limit threads are there to be had, and the pool is left as Qt makes it.
    if (!addressSpaceLimit())
        return ideal;
    const std::size_t count = threadsToBeMade(std::min(ideal, limitedPoolThreads));
    if (count == 0)
        return 0;
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(static_cast<int>(count));
    // Each piece holds its thread until all have one, so the pool makes every thread now.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t started = 0;
        bool released = false;
    };
    const auto gate = std::make_shared<Gate>();
    for (std::size_t index = 0; index < count; ++index)
        pool->start([gate] {
            std::unique_lock lock(gate->mutex);
            ++gate->started;
            gate->changed.notify_all();
            gate->changed.wait(lock, [&] { return gate->released; });
        });
    // A thread the system made starts within moments even on a busy machine; one not there by then
    // never started.
    std::unique_lock lock(gate->mutex);
    gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->started == count; });
    const std::size_t started = gate->started;
    gate->released = true;
    gate->changed.notify_all();
    // One that never started counts as busy for ever, and Qt waits for it as it quits.
    return started == count ? count : 0;
}

const char* noThreadsSentence() {
    return "quorvelle: there isn't enough memory to start Quorvelle (the system could not make the threads "
           "it needs).\n";
}

} // namespace quorvelle
