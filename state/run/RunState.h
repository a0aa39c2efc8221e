#pragma once

#include "core/plan/ExecutionPlan.h"
#include "execution/engine/ExecutionEngine.h"
#include "execution/engine/FileProgress.h"
#include "state/StateTimings.h"
#include "state/jobs/BackgroundJobs.h"
#include "state/run/SharedPlan.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace quorvelle {

class DiagnosticsLog;
class UserDefaults;

// The batch run as the views see it: its phase, the plan it runs (kept from the start until a
// reset), each file's state and progress, the run log, the elapsed time and the summary. The engine
// runs off the GUI thread; its events are applied here in the order it reported them, and the run
// ends only after the last of them. A flag in the user defaults is set from a start to its finish, so
// a run cut short by quitting is noticed at the next launch.
class RunState : public QObject {
    Q_OBJECT
public:
    struct Phase {
        enum class Kind { idle, running, finished };
        Kind kind = Kind::idle;
        RunSummary summary; // finished

        friend bool operator==(const Phase&, const Phase&) = default;
        static Phase idle() { return {}; }
        static Phase running() { return {Kind::running, {}}; }
        static Phase finished(RunSummary summary) { return {Kind::finished, summary}; }
        bool is(Kind k) const { return kind == k; }
    };

    static inline const QString runInProgressKey = QStringLiteral("com.harvik.quorvelle.runInProgress.v1");
    static constexpr qsizetype logLineLimit = 2000;

    // `processFile` replaces the real per-file run (tests, for timing, hangs and crashes).
    RunState(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<ProcessRunning> runner,
             StateTimings timings = {}, ExecutionEngine::FileProcessor processFile = {},
             QObject* parent = nullptr);
    ~RunState() override;

    const Phase& phase() const { return m_phase; }
    const QHash<QUuid, RunFileState>& fileStates() const { return m_fileStates; }
    const QHash<QUuid, FileProgress>& fileProgress() const { return m_fileProgress; }
    const SharedPlan& frozenPlan() const { return m_frozenPlan; }
    const QStringList& log() const { return m_log; }
    std::chrono::duration<double> elapsed() const { return m_elapsed; }
    bool isCancelling() const { return m_isCancelling; }
    bool isResultsPresented() const { return m_isResultsPresented; }

    // Failed files are recorded there once it is set.
    void setDiagnostics(DiagnosticsLog* diagnostics);

    const std::map<ToolID, QString>& lastToolExecutables() const { return m_lastToolExecutables; }
    const std::map<ToolID, QString>& lastToolVersions() const { return m_lastToolVersions; }
    int lastConcurrency() const { return m_lastConcurrency; }
    bool lastToolsFromHomebrew() const { return m_lastToolsFromHomebrew; }

    // Starts a run of the plan (of only the given files for a retry); ignored while running. The plan
    // is kept and given to the engine as it is, never copied.
    // `toolsFromHomebrew`: as the engine's, how a missing tool's failure names it.
    void start(std::shared_ptr<const ExecutionPlan> plan, std::map<ToolID, QString> toolExecutables,
               std::map<ToolID, QString> toolVersions, int concurrency,
               std::optional<std::set<QUuid>> fileIDs = std::nullopt, bool toolsFromHomebrew = true);
    void start(ExecutionPlan plan, std::map<ToolID, QString> toolExecutables,
               std::map<ToolID, QString> toolVersions, int concurrency,
               std::optional<std::set<QUuid>> fileIDs = std::nullopt, bool toolsFromHomebrew = true);
    // Stop: running tools are ended, files not started end cancelled, and the run finishes as usual.
    void cancel();
    // "Try Failed Again": runs the failed files of the finished run again, keeping the other results.
    // A failed file that `replanned` holds is run as planned there: the preview made since the run,
    // against the disk as it is now, so a destination taken in the meantime is numbered afresh.
    void retryFailed(const ExecutionPlan& replanned = {});
    // Forgets the per-file results; a finished run becomes idle.
    void reset();
    // Leaves the results of a finished run.
    void dismissResults();

    // One event of the engine, in the order it was reported.
    void apply(const ExecutionEvent& event);
    void appendLog(const QString& line);
    // The end of a run, after its last event: merges a retry's summary into the one it retried.
    void finish(const RunSummary& summary);

    // Files in a final state (completed, failed or cancelled).
    int finishedFileCount() const;
    // The progress value (finished files plus the fractions of those under way) and the count of
    // finished files.
    std::pair<double, double> progressUnits() const;

Q_SIGNALS:
    void phaseChanged();
    void fileStatesChanged();
    void fileProgressChanged();
    // Beside the two above, for views that redraw one file: that file's state changed (its progress
    // entry may have gone with it), or only its progress entry did.
    void fileRunStateChanged(const QUuid& fileID);
    void fileRunProgressChanged(const QUuid& fileID);
    // The states and progress entries were replaced as a whole (a start, a reset).
    void fileRunsReplaced();
    void frozenPlanChanged();
    void logChanged();
    void elapsedChanged();
    void isCancellingChanged();
    void isResultsPresentedChanged();

private:
    void setPhase(Phase phase);
    void setFrozenPlan(SharedPlan plan);
    void setElapsed(std::chrono::duration<double> elapsed);
    void setCancelling(bool cancelling);
    void setResultsPresented(bool presented);
    void setFileStates(QHash<QUuid, RunFileState> states);
    void setFileProgress(QHash<QUuid, FileProgress> progress);
    void setLog(QStringList log);
    void recordFailure(const QUuid& fileID, const RunFileState& failed);
    void tick();

    const std::shared_ptr<UserDefaults> m_defaults;
    const std::shared_ptr<ProcessRunning> m_runner;
    const ExecutionEngine::FileProcessor m_processFile;
    Phase m_phase;
    QHash<QUuid, RunFileState> m_fileStates;
    QHash<QUuid, FileProgress> m_fileProgress;
    SharedPlan m_frozenPlan;
    QStringList m_log;
    std::chrono::duration<double> m_elapsed{0};
    bool m_isCancelling = false;
    bool m_isResultsPresented = false;
    QPointer<DiagnosticsLog> m_diagnostics;
    std::optional<RunSummary> m_retryBase;
    std::map<ToolID, QString> m_lastToolExecutables;
    std::map<ToolID, QString> m_lastToolVersions;
    bool m_lastToolsFromHomebrew = true;
    int m_lastConcurrency = 1;
    QTimer m_ticker;
    std::chrono::steady_clock::time_point m_startedAt;
    JobHandle m_run;
    BackgroundJobs m_jobs{this};
};

} // namespace quorvelle
