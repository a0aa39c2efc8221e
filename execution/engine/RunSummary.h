#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

namespace quorvelle {

// The outcome of one run, counted by the engine.
struct RunSummary {
    int completed = 0;
    int failed = 0;
    int skipped = 0;   // selected files without a planned output, never run
    int cancelled = 0; // cancelled files and files never started
    int warnings = 0;  // completed files whose plan carried a warning
    std::int64_t originalBytes = 0;
    std::int64_t outputBytes = 0;
    int optimized = 0;
    int alreadyOptimized = 0;
    int metadataStripped = 0;
    std::chrono::duration<double> elapsed{0};
    bool wasCancelled = false;

    friend bool operator==(const RunSummary&, const RunSummary&) = default;

    // "37% smaller", "under 1% smaller", or nothing when the outputs are not smaller.
    std::optional<QString> savingsText() const;
};

} // namespace quorvelle
