/*
 * Carries one batch run at a time from start to finish and holds what the views show of it.
 * start() clears the old state and hands an engine to runEngineBatch, whose events come back
 * through apply() and whose end comes through finish(). retryFailed() goes through start() again
 * with the failed files only, leaving the earlier summary in m_retryBase for finish() to merge.
 * The private setters compare before they assign, so a signal means that a value really changed.
 */
#include "state/run/RunState.h"

#include "core/services/AppLog.h"
#include "core/services/UserDefaults.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/jobs/EngineBatchJob.h"
#include "state/run/RunConcurrency.h"
#include "state/run/RunSummaryMerge.h"

#include <QDateTime>
#include <algorithm>

namespace quorvelle {

// Until the first start, the last concurrency is the one this machine gets without reduced energy
// use.
RunState::RunState(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<ProcessRunning> runner,
                   StateTimings timings, ExecutionEngine::FileProcessor processFile, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults))
    , m_runner(std::move(runner))
    , m_processFile(std::move(processFile))
    , m_lastConcurrency(runConcurrency(activeProcessorCount())) {
    m_ticker.setInterval(timings.runTick);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &RunState::tick);
}

RunState::~RunState() = default;

void RunState::setDiagnostics(DiagnosticsLog* diagnostics) {
    m_diagnostics = diagnostics;
}

// Moves the plan into shared ownership and passes on to the other overload. The phase is tested
// here as well, so a refused call allocates nothing.
void RunState::start(ExecutionPlan plan, std::map<ToolID, QString> toolExecutables,
                     std::map<ToolID, QString> toolVersions, int concurrency,
                     std::optional<std::set<QUuid>> fileIDs, bool toolsFromHomebrew) {
    if (m_phase.is(Phase::Kind::running))
        return;
    start(std::make_shared<const ExecutionPlan>(std::move(plan)), std::move(toolExecutables),
          std::move(toolVersions), concurrency, std::move(fileIDs), toolsFromHomebrew);
}

void RunState::start(std::shared_ptr<const ExecutionPlan> plan, std::map<ToolID, QString> toolExecutables,
                     std::map<ToolID, QString> toolVersions, int concurrency,
                     std::optional<std::set<QUuid>> fileIDs, bool toolsFromHomebrew) {
    if (m_phase.is(Phase::Kind::running) || !plan)
        return;
    // The phase changes before anything else: the setters below emit signals, and a slot that
    // calls start() in response is turned away by the check above.
    setPhase(Phase::running());
    setCancelling(false);
    setFrozenPlan(SharedPlan(plan));
    setElapsed({});
    // Progress is cleared for a retry too, unlike the states and the log, since no file is under
    // way yet.
    setFileProgress({});
    // A retry goes on with the earlier run's results and log; retryFailed has set its base.
    if (!fileIDs) {
        setFileStates({});
        setLog({});
        m_retryBase.reset();
    }
    setResultsPresented(false);
    // Kept for retryFailed(), which starts with the same settings. The maps are copied here
    // because they are moved into the engine further down.
    m_lastConcurrency = concurrency;
    m_lastToolExecutables = toolExecutables;
    m_lastToolVersions = toolVersions;
    m_lastToolsFromHomebrew = toolsFromHomebrew;
    // Written by the run's own thread before its first tool starts: the write waits for the disk.
    m_defaults->setValueUnwritten(runInProgressKey, true);

    ExecutionEngine engine;
    engine.runner = m_runner;
    engine.toolExecutables = std::move(toolExecutables);
    engine.toolVersions = std::move(toolVersions);
    engine.toolsFromHomebrew = toolsFromHomebrew;
    engine.concurrency = concurrency;
    engine.processFile = m_processFile;

    m_startedAt = std::chrono::steady_clock::now();
    m_ticker.start();
    // The last callback holds the shared defaults themselves rather than this object, so they stay
    // alive for as long as the callback does.
    m_run = runEngineBatch(
        m_jobs, std::move(engine), std::move(plan), std::move(fileIDs),
        [this](ExecutionEvent&& event) { apply(event); }, [this](RunSummary&& summary) { finish(summary); },
        [defaults = m_defaults] { defaults->writeUnwritten(); });
}

// Only asks for the stop. The phase stays running until finish() arrives, so a new start is still
// refused in the meantime.
void RunState::cancel() {
    if (!m_phase.is(Phase::Kind::running))
        return;
    setCancelling(true);
    appendLog(QStringLiteral("Stopping. Waiting for active work to finish…"));
    m_run.requestStop();
}

// Works only from the finished phase, because that phase holds the summary the retry builds on;
// after dismissResults() or reset() the call does nothing.
void RunState::retryFailed(const ExecutionPlan& replanned) {
    if (!m_frozenPlan || !m_phase.is(Phase::Kind::finished))
        return;
    std::set<QUuid> failed;
    // The IDs are gathered first and the states changed in a second loop, since inserting into a
    // QHash while iterating over it can invalidate the iterator.
    for (auto entry = m_fileStates.cbegin(); entry != m_fileStates.cend(); ++entry) {
        if (entry.value().kind == RunFileState::Kind::failed)
            failed.insert(entry.key());
    }
    if (failed.empty())
        return;
    // Set here because start() leaves the states alone when it is given file IDs; otherwise these
    // files would go on showing as failed until their first event.
    for (const QUuid& id : failed) {
        m_fileStates.insert(id, RunFileState::waiting());
        Q_EMIT fileStatesChanged();
        Q_EMIT fileRunStateChanged(id);
    }
    // The run's plan stays as it was unless a failed file has been planned afresh.
    std::shared_ptr<const ExecutionPlan> plan = m_frozenPlan.pointer();
    // The shared plan is const, so changes go into a copy made at the first difference. With 100
    // planned files, 3 failed and 1 of those planned differently, one copy is made and one entry
    // replaced. Without a difference the original pointer is used again.
    std::optional<ExecutionPlan> changed;
    for (std::size_t index = 0; index < plan->files.size(); ++index) {
        const PlannedFile& file = plan->files[index];
        if (!failed.contains(file.id()))
            continue;
        const auto fresh = std::ranges::find(replanned.files, file.id(), &PlannedFile::id);
        // A failed file that is absent from the new plan, or planned there just as before, keeps
        // its entry.
        if (fresh == replanned.files.end() || *fresh == file)
            continue;
        if (!changed)
            changed = *plan;
        changed->files[index] = *fresh;
    }
    if (changed)
        plan = std::make_shared<const ExecutionPlan>(std::move(*changed));
    // Must be saved before start(), which replaces the phase with a running one whose summary is
    // empty.
    m_retryBase = m_phase.summary;
    start(std::move(plan), m_lastToolExecutables, m_lastToolVersions, m_lastConcurrency, std::move(failed),
          m_lastToolsFromHomebrew);
}

// The log and the elapsed time are not touched; they stay until a later start clears them.
void RunState::reset() {
    setFileStates({});
    setFileProgress({});
    setFrozenPlan({});
    if (m_phase.is(Phase::Kind::finished))
        setPhase(Phase::idle());
}

// File states and the plan remain, but the summary goes with the phase.
void RunState::dismissResults() {
    if (!m_phase.is(Phase::Kind::finished))
        return;
    setPhase(Phase::idle());
    setResultsPresented(false);
}

void RunState::apply(const ExecutionEvent& event) {
    switch (event.kind) {
    case ExecutionEvent::Kind::fileState:
        m_fileStates.insert(event.fileID, event.state);
        Q_EMIT fileStatesChanged();
        // A file that leaves the running state loses its progress entry, so progressUnits() does
        // not count it both as finished and by its fraction. remove() reports whether there was an
        // entry, which limits the signal to real changes.
        if (event.state.kind != RunFileState::Kind::running && m_fileProgress.remove(event.fileID))
            Q_EMIT fileProgressChanged();
        Q_EMIT fileRunStateChanged(event.fileID);
        if (event.state.kind == RunFileState::Kind::failed)
            recordFailure(event.fileID, event.state);
        return;
    case ExecutionEvent::Kind::fileProgress: {
        // Progress for a file that is not running is dropped; storing it would bring back an entry
        // that the file's final state had removed.
        const auto state = m_fileStates.constFind(event.fileID);
        if (state == m_fileStates.constEnd() || state->kind != RunFileState::Kind::running)
            return;
        // The first report also stores the current UTC time. Later ones change only the fraction,
        // so that time survives.
        const auto progress = m_fileProgress.find(event.fileID);
        if (progress != m_fileProgress.end())
            progress->fraction = event.fraction;
        else
            m_fileProgress.insert(event.fileID, {event.fraction, QDateTime::currentDateTimeUtc()});
        Q_EMIT fileProgressChanged();
        Q_EMIT fileRunProgressChanged(event.fileID);
        return;
    }
    case ExecutionEvent::Kind::log:
        appendLog(event.line);
        return;
    }
}

// Looks the file up in the plan being run to collect its names. If it is not found, the failure is
// still recorded, with an empty set of names.
void RunState::recordFailure(const QUuid& fileID, const RunFileState& failed) {
    if (!m_diagnostics)
        return;
    HandledNames handled;
    if (m_frozenPlan) {
        const auto file = std::ranges::find(m_frozenPlan->files, fileID, &PlannedFile::id);
        if (file != m_frozenPlan->files.end())
            handled = HandledNames::of(*file);
    }
    m_diagnostics->recordFileFailure(failed.message, failed.technicalDetails, handled);
}

void RunState::appendLog(const QString& line) {
    m_log.append(line);
    // Drops the oldest lines: at 2001 lines the first one goes and the newest 2000 stay.
    if (m_log.size() > logLineLimit)
        m_log.remove(0, m_log.size() - logLineLimit);
    Q_EMIT logChanged();
}

void RunState::finish(const RunSummary& summary) {
    // For a retry, everything below uses the merged totals. If the first run took 40 s and the
    // retry 5 s, the ticker has been counting towards 5 and the elapsed time now becomes 45. The
    // merged summary also goes into the phase, so a second retry builds on both runs.
    const RunSummary merged = m_retryBase ? mergedWithRetry(*m_retryBase, summary) : summary;
    m_retryBase.reset();
    m_ticker.stop();
    setElapsed(merged.elapsed);
    setPhase(Phase::finished(merged));
    setCancelling(false);
    setResultsPresented(true);
    m_defaults->setValue(runInProgressKey, false);
    qCInfo(AppLog::execution()).noquote()
        << QStringLiteral("Run finished: %1 completed, %2 failed").arg(merged.completed).arg(merged.failed);
}

int RunState::finishedFileCount() const {
    int count = 0;
    for (const RunFileState& state : m_fileStates)
        count += state.isTerminal() ? 1 : 0;
    return count;
}

// With 3 files in a final state and two under way at 0.5 and 0.25, the result is {3.75, 3}.
std::pair<double, double> RunState::progressUnits() const {
    const double finished = finishedFileCount();
    double underWay = 0;
    for (const FileProgress& progress : m_fileProgress)
        underWay += progress.fraction;
    return {finished + underWay, finished};
}

void RunState::tick() {
    if (!m_phase.is(Phase::Kind::running))
        return m_ticker.stop();
    setElapsed(std::chrono::steady_clock::now() - m_startedAt);
}

void RunState::setPhase(Phase phase) {
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    Q_EMIT phaseChanged();
}

// Compares pointers rather than contents, so a retry that keeps its plan emits nothing, and the
// check costs the same however large the plan is.
void RunState::setFrozenPlan(SharedPlan plan) {
    if (plan.pointer() == m_frozenPlan.pointer())
        return;
    // As with the preview's plan, the views point into the plan shown so far until they have moved on.
    const SharedPlan previous = std::exchange(m_frozenPlan, std::move(plan));
    Q_EMIT frozenPlanChanged();
}

void RunState::setElapsed(std::chrono::duration<double> elapsed) {
    if (elapsed == m_elapsed)
        return;
    m_elapsed = elapsed;
    Q_EMIT elapsedChanged();
}

void RunState::setCancelling(bool cancelling) {
    if (cancelling == m_isCancelling)
        return;
    m_isCancelling = cancelling;
    Q_EMIT isCancellingChanged();
}

void RunState::setResultsPresented(bool presented) {
    if (presented == m_isResultsPresented)
        return;
    m_isResultsPresented = presented;
    Q_EMIT isResultsPresentedChanged();
}

// Replacing the whole table sends no signal per file, so fileRunsReplaced tells views that follow
// a single file to read it again.
void RunState::setFileStates(QHash<QUuid, RunFileState> states) {
    if (states == m_fileStates)
        return;
    m_fileStates = std::move(states);
    Q_EMIT fileStatesChanged();
    Q_EMIT fileRunsReplaced();
}

void RunState::setFileProgress(QHash<QUuid, FileProgress> progress) {
    if (progress == m_fileProgress)
        return;
    m_fileProgress = std::move(progress);
    Q_EMIT fileProgressChanged();
    Q_EMIT fileRunsReplaced();
}

void RunState::setLog(QStringList log) {
    if (log == m_log)
        return;
    m_log = std::move(log);
    Q_EMIT logChanged();
}

} // namespace quorvelle
