#pragma once

namespace quorvelle {

// The processors this process may run on (its CPU affinity), at least 1.
int activeProcessorCount();

// Files in progress at once in a run: 1 with "Reduce energy use"; otherwise 1 below 2 processors,
// half of them below 8, and 4 from 8 up.
int runConcurrency(int processors, bool reduceEnergyUse = false);

} // namespace quorvelle
