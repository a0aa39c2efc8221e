#pragma once

#include "execution/ExecutionEvent.h"
#include "execution/ProcessRunning.h"
#include "execution/RunFileState.h"
#include "execution/ToolCatalog.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvelle {

struct PlannedFile;

// Everything a run needs besides the plan. Copied into every file's task.
struct ExecutionEngine {
    // What the per-file run reports about one file; all false and no note on entry.
    struct FileStats {
        bool optimizeReducedBytes = false;
        bool optimizeFoundNothing = false;
        bool strippedMetadata = false;
        std::optional<QString> note;

        friend bool operator==(const FileStats&, const FileStats&) = default;
    };

    // The per-file run: returns the file's terminal state (completed, failed or cancelled), reporting
    // its intermediate states, progress and log lines through the handler but not the state it returns.
    using FileProcessor = std::function<RunFileState(
        const PlannedFile& file, FileStats& stats, const ExecutionEventHandler& handler,
        const ExecutionEngine& engine, std::stop_token stopToken)>;

    std::shared_ptr<ProcessRunning> runner;
    std::map<ToolID, QString> toolExecutables; // the ready tools' executables
    std::map<ToolID, QString> toolVersions;    // quoted in technical details
    int concurrency = 1;                       // files in progress at once; at least 1
    FileProcessor processFile;
};

} // namespace quorvelle
