#pragma once

#include "execution/engine/ExecutionEngine.h"
#include "execution/process/ToolCatalog.h"

#include <QString>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <stop_token>
#include <variant>
#include <vector>

namespace quorvelle {

struct PlannedFile;

// The before/after comparison's one-file run: the real engine on one planned file, writing into a
// private folder instead of the file's output folder.
namespace TrialRun {

// Why no trial is offered for a file.
struct NoOutput {
    QString reason;
    friend bool operator==(const NoOutput&, const NoOutput&) = default;
};
struct NeedsTools {
    std::vector<ToolID> tools; // ascending by raw value, no repeats
    friend bool operator==(const NeedsTools&, const NeedsTools&) = default;
};
struct NotAnImage {
    friend bool operator==(const NotAnImage&, const NotAnImage&) = default;
};
struct Unchanged {
    friend bool operator==(const Unchanged&, const Unchanged&) = default;
};
using Unavailable = std::variant<NoOutput, NeedsTools, NotAnImage, Unchanged>;

// The sentence the comparison window shows instead of an after image. `runInstallsTools`: a run
// installs missing tools through Homebrew; otherwise the user gets them as Tool Setup shows.
QString message(const Unavailable& unavailable, bool runInstallsTools);

// What a trial produced.
struct Result {
    QString outputURL;
    std::int64_t byteCount = 0;
    friend bool operator==(const Result&, const Result&) = default;
};
struct Failed {
    QString message;
    friend bool operator==(const Failed&, const Failed&) = default;
};
struct Cancelled {
    friend bool operator==(const Cancelled&, const Cancelled&) = default;
};
using Outcome = std::variant<Result, Failed, Cancelled>;

// Absent when a trial can run for the file with the tools that are ready.
std::optional<Unavailable> unavailability(const PlannedFile& file, const std::set<ToolID>& readyTools);

// Runs the engine on the file alone, writing into a new folder inside `folder` (a work folder the
// caller made and removes). Blocks; a stop request ends the trial as cancelled, leaving no output.
Outcome run(const PlannedFile& file, const std::filesystem::path& folder, const ExecutionEngine& engine,
            std::stop_token stopToken);

// "Same size", "12% larger", "under 1% smaller"…; nothing for an empty or unknown source.
std::optional<QString> sizeChangeText(std::int64_t sourceBytes, std::int64_t resultBytes);

} // namespace TrialRun

// The application state's check of a needed tool against the ready ones.
bool readyToolsContains(ToolID tool, const std::set<ToolID>& readyTools);

} // namespace quorvelle
