/*
 * Counts the processors in an affinity mask and turns a processor count into a number of parallel
 * files.
 */
#include "state/run/RunConcurrency.h"

#include <algorithm>
#include <sched.h>

namespace quorvelle {

int activeProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    return std::max(CPU_COUNT(&set), 1);
}

int runConcurrency(int processors, bool reduceEnergyUse) {
    if (reduceEnergyUse || processors < 2)
        return 1;
    // Integer division rounds down: 7 processors give 3, while 16 give 4 rather than 8.
    return std::min(processors / 2, 4);
}

} // namespace quorvelle
