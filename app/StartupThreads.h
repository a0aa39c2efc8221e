#pragma once

#include <cstddef>

namespace quorvelle {

// Under an address-space limit (`ulimit -v`, `prlimit --as`) most of the room goes, unused, to
// malloc's per-thread arenas (64 MiB reserved each) and to 8 MiB thread stacks, so that after a few
// threads no thread can be made. Then fewer arenas are kept and threads get smaller stacks. Only the
// process's own later threads are affected; call it first, before any thread is made.
void fitThreadsToAddressSpace();

// Qt's painting and image conversion split large work into pieces for Qt's global thread pool and wait
// for them; a pool thread that can't be made leaves that wait without end. So under an address-space
// limit the pool's threads are made now, as many as can be had (a few), and kept, and the pool never
// makes another. The number of threads it has; 0 when not all could be made: nothing may be painted
// then, and the program must end with std::_Exit, as Qt's own ending waits for a thread never started.
std::size_t startQtPoolThreads();

// The sentence for a start-up that could not make those threads.
const char* noThreadsSentence();

} // namespace quorvelle
