#pragma once

#include "core/plan/ExecutionPlan.h"
#include "execution/engine/ExecutionEvent.h"
#include "execution/engine/RunFileState.h"
#include "execution/engine/RunSummary.h"
#include "execution/process/ProcessRunning.h"
#include "execution/process/ToolCatalog.h"
#include "execution/process/ToolStartGate.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

namespace quorvelle {

// Everything a run needs besides the plan. Copied into every file's task.
struct ExecutionEngine {
    // What the per-file run reports about one file; all false and no note on entry.
    struct FileStats {
        bool optimizeReducedBytes = false;
        bool optimizeFoundNothing = false;
        bool strippedMetadata = false;
        // The steps' notes in the order they were made, each once.
        std::vector<QString> notes;
        // A tool read the source but it is damaged: the result is kept, and its first note says what
        // may be missing.
        std::optional<QString> damage;

        void addNote(const QString& note) {
            if (std::ranges::find(notes, note) == notes.end())
                notes.push_back(note);
        }
        // An optimizing step left the file as large as it was.
        void markFoundNothing() {
            optimizeFoundNothing = true;
            addNote(QStringLiteral("Already optimized"));
        }
        void markSourceDamaged() { damage = sourceDamagedNote(); }
        void markMediaDamaged() { damage = mediaDamagedNote(); }

        static QString sourceDamagedNote() {
            return QStringLiteral("The source is damaged; part of the picture may be missing.");
        }
        static QString mediaDamagedNote() {
            return QStringLiteral("The source is damaged; part of it may be missing.");
        }
        // The note the completed file carries: the damage, then the steps' notes, one a line.
        std::optional<QString> resultNote() const {
            QStringList lines;
            if (damage)
                lines << *damage;
            for (const QString& note : notes)
                lines << note;
            return lines.isEmpty() ? std::nullopt : std::optional(lines.join(u'\n'));
        }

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
    // A missing tool's technical details name its Homebrew formula, the way it would be installed;
    // off, where the system's package manager gets the tools, they name the tool.
    bool toolsFromHomebrew = true;
    int concurrency = 1;       // files in progress at once; at least 1
    FileProcessor processFile; // when empty, the real per-file run (PerFileRun.h)
    // Set by run() for its files: where a tool that could not be started waits for another file.
    std::shared_ptr<ToolStartGate> toolStarts;

    // Runs the plan's files that have an output (only those whose input id is in fileIDs, when given)
    // with at most `concurrency` in progress and at most one video conversion at a time. Reports every
    // file as waiting, then each file's terminal state; creates missing output folders and removes the
    // ones it created that stay empty. A stop request starts no further file; files in progress end as
    // their per-file run returns them, and files never started are reported cancelled.
    RunSummary run(const ExecutionPlan& plan, const std::optional<std::set<QUuid>>& fileIDs,
                   const ExecutionEventHandler& handler, std::stop_token stopToken) const;
};

} // namespace quorvelle
