#pragma once

#include "core/services/WorkThreads.h"

#include <cstddef>
#include <functional>

namespace quorvelle {

// Runs `work` on `count` threads at once, the calling thread and count - 1 threads of the pool (or
// threads of their own without one), and returns when every one has returned. Each copy of the work
// takes items from a shared source until none is left, so a copy that starts late finds nothing and
// returns at once. Fewer threads run it when the system can make no more: the calling thread at
// least, so the work is always done.
void runOnThreads(WorkThreads* pool, std::size_t count, const std::function<void()>& work);

} // namespace quorvelle
