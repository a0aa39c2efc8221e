#include "state/run/RunState.h"

#include "StateTesting.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/run/RunConcurrency.h"
#include "state/run/RunSummaryMerge.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace quorvelle {
namespace {

using namespace std::chrono_literals;
using Kind = RunFileState::Kind;

// The name serves two purposes: StandInRun picks a file's behaviour from it, and Fixture::idOf
// finds the id by it. The 1000 bytes are what the summaries add up, so four completed files give
// 4000 original bytes.
PlannedFile planned(const QString& name) {
    PlannedFile file;
    file.input.id = QUuid::createUuid();
    file.input.displayName = name;
    file.input.byteCount = 1000;
    file.resolvedFileName = name;
    file.destinationFolder = test::makeTempFolder();
    return file;
}

// Names must differ within one plan, because idOf returns the first match and the failure counts
// are kept per name.
ExecutionPlan planOf(const QStringList& names) {
    ExecutionPlan plan;
    for (const QString& name : names)
        plan.files.push_back(planned(name));
    return plan;
}

// A stand-in for the per-file run, for what the real tools cannot be made to do on cue: a file named
// "fail…" fails as many times as the test says (then completes), "hang…" runs until stopped.
class StandInRun {
public:
    // The returned function captures this object, so the StandInRun has to outlive the RunState
    // that calls it.
    ExecutionEngine::FileProcessor processor() {
        return [this](const PlannedFile& file, ExecutionEngine::FileStats&,
                      const ExecutionEventHandler& handler, const ExecutionEngine&, std::stop_token stop) {
            const QString name = *file.resolvedFileName;
            {
                // Two files can be processed at once, and the test reads the list from its own
                // thread. The lock is released before the handler is called. A name is added
                // before the outcome is known, so the list counts attempts, not successes.
                const std::lock_guard lock(m_mutex);
                m_processed.append(name);
            }
            // Running is reported before progress because RunState drops progress for a file that
            // is not running. The final state is returned instead of being sent through the
            // handler.
            handler(ExecutionEvent::fileStateChanged(file.id(), RunFileState::running()));
            handler(ExecutionEvent::fileProgress(file.id(), 0.5));
            if (name.startsWith("hang")) {
                // Polls the stop token every millisecond, so a Stop ends the file soon. Without a
                // stop request this loop does not end.
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(1ms);
                return RunFileState::cancelled();
            }
            if (name.startsWith("fail")) {
                const std::lock_guard lock(m_mutex);
                // The count is tested before it is lowered: after failTimes(name, 2) the attempts
                // see 2, 1 and 0, so two fail and the third completes. A name without a count
                // starts at 0 and completes at once.
                if (m_failuresLeft[name]-- > 0)
                    return RunFileState::failed("The tool failed.", "exit 1");
            }
            return RunFileState::completed(400, "/out/" + name);
        };
    }
    // Must be called before the run starts, or the first attempt may already have read the count.
    // A second call replaces the count that is left.
    void failTimes(const QString& name, int times) {
        const std::lock_guard lock(m_mutex);
        m_failuresLeft[name] = times;
    }
    // Returns a copy made under the lock, so a test can inspect it while files are still being
    // processed.
    QStringList processed() {
        const std::lock_guard lock(m_mutex);
        return m_processed;
    }

private:
    std::mutex m_mutex;
    QStringList m_processed;
    std::map<QString, int> m_failuresLeft;
};

struct Fixture {
    std::shared_ptr<UserDefaults> defaults = test::freshDefaults();
    StandInRun standIn;
    DiagnosticsLog diagnostics{defaults};
    std::unique_ptr<RunState> run;

    Fixture() {
        StateTimings timings;
        // A short tick lets the Stop test see two elapsed-time changes without a long wait.
        timings.runTick = 20ms;
        run = std::make_unique<RunState>(defaults, nullptr, timings, standIn.processor());
        run->setDiagnostics(&diagnostics);
    }
    // Reads the stored flag and not the RunState, so it still works after run has been destroyed.
    // A missing flag counts as false.
    bool runInProgress() const { return defaults->boolValue(RunState::runInProgressKey).value_or(false); }
    // Needs a frozen plan, so call it only after a start and before a reset. An unknown name gives
    // a null id.
    QUuid idOf(const QString& name) const {
        for (const PlannedFile& file : run->frozenPlan()->files)
            if (file.resolvedFileName == name)
                return file.id();
        return {};
    }
    Kind kindOf(const QString& name) const { return run->fileStates().value(idOf(name)).kind; }
};

TEST(RunState, EventsUpdateStatesProgressTheLogAndTheDiagnostics) {
    Fixture f;
    RunState& run = *f.run;
    QSignalSpy statesChanged(&run, &RunState::fileStatesChanged);
    QSignalSpy progressChanged(&run, &RunState::fileProgressChanged);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();

    run.apply(ExecutionEvent::fileStateChanged(a, RunFileState::waiting()));
    run.apply(ExecutionEvent::fileProgress(a, 0.1)); // not running: dropped
    EXPECT_TRUE(run.fileProgress().isEmpty());
    run.apply(ExecutionEvent::fileStateChanged(a, RunFileState::preparing()));
    run.apply(ExecutionEvent::fileStateChanged(a, RunFileState::running()));
    run.apply(ExecutionEvent::fileProgress(a, 0.3));
    const QDateTime startedAt = run.fileProgress().value(a).startedAt;
    run.apply(ExecutionEvent::fileProgress(a, 0.6));
    // The second report replaces the fraction but keeps the start time set by the first one.
    EXPECT_EQ(run.fileProgress().value(a), (FileProgress{0.6, startedAt}));
    run.apply(ExecutionEvent::fileStateChanged(b, RunFileState::running()));
    run.apply(ExecutionEvent::fileProgress(b, 0.25));
    // The first number adds finished files and the fractions of running ones, here 0.6 + 0.25. The
    // second counts finished files alone. Once a completes, the pair becomes 1 + 0.25 and 1.
    EXPECT_EQ(run.progressUnits(), (std::pair<double, double>{0.85, 0}));
    run.apply(ExecutionEvent::fileStateChanged(a, RunFileState::validating()));
    run.apply(ExecutionEvent::fileStateChanged(a, RunFileState::completed(5, "/out/a")));
    run.apply(ExecutionEvent::fileStateChanged(a, RunFileState::completed(5, "/out/a"))); // told again
    EXPECT_FALSE(run.fileProgress().contains(a));
    EXPECT_EQ(run.progressUnits(), (std::pair<double, double>{1.25, 1}));
    // Five different states for a, its repeated completion and one state for b make seven, so a
    // repeated state is announced too.
    EXPECT_EQ(statesChanged.count(), 7);
    // The reports 0.3, 0.6 and 0.25 give three signals, and the removal of a's entry gives the
    // fourth. The dropped 0.1 gives none.
    EXPECT_EQ(progressChanged.count(), 4);
    EXPECT_EQ(run.finishedFileCount(), 1);

    // Failures reach the diagnostics history with at most 300 characters of detail, redacted, and
    // the history keeps the newest 100, written to the file once the event-loop turn ends.
    run.apply(ExecutionEvent::fileStateChanged(b, RunFileState::failed("The tool failed.", "")));
    EXPECT_EQ(f.diagnostics.events().back().message, "The tool failed.");
    EXPECT_EQ(f.diagnostics.events().back().subsystem, "Execution");
    EXPECT_EQ(f.diagnostics.events().back().category, "FileFailed");
    // The text before the d's is 15 characters long, which leaves 285 of them within the limit of
    // 300. "<path>" is as long as "/tmp/x", so the count is the same whether the cut or the
    // redaction comes first.
    run.apply(ExecutionEvent::fileStateChanged(
        b, RunFileState::failed("Couldn’t write “photo.jpg”.", "magick: /tmp/x " + QString(1000, 'd'))));
    EXPECT_EQ(f.diagnostics.events().back().message,
              "Couldn’t write “<file>”. (magick: <path> " + QString(285, 'd') + ")");
    // With the two failures above this makes 101 events, one over the limit. The oldest, "The tool
    // failed.", drops out and the "Couldn’t write" entry becomes the front.
    for (int i = 0; i < 99; ++i)
        run.apply(
            ExecutionEvent::fileStateChanged(b, RunFileState::failed(QString("failure %1").arg(i), "")));
    ASSERT_EQ(f.diagnostics.events().size(), 100);
    EXPECT_EQ(f.diagnostics.events().front().message.left(14), "Couldn’t write");
    // Lets the deferred write happen; reopening the store before this could miss the newest
    // events.
    QCoreApplication::processEvents();
    EXPECT_EQ(DiagnosticsLog(test::reopened(*f.defaults)).events(), f.diagnostics.events());

    // The log keeps the newest 2,000 lines.
    QSignalSpy logChanged(&run, &RunState::logChanged);
    for (int i = 1; i <= 2001; ++i)
        run.apply(ExecutionEvent::log(QString("line %1").arg(i)));
    ASSERT_EQ(run.log().size(), 2000);
    EXPECT_EQ(run.log().front(), "line 2");
    EXPECT_EQ(run.log().back(), "line 2001");
    EXPECT_EQ(logChanged.count(), 2001);
}

// A file list redraws one row per event, so each event names its file; a whole replacement says so.
TEST(RunState, PerFileSignalsNameTheFileThatChanged) {
    Fixture f;
    RunState& run = *f.run;
    QSignalSpy stateOf(&run, &RunState::fileRunStateChanged);
    QSignalSpy progressOf(&run, &RunState::fileRunProgressChanged);
    QSignalSpy replaced(&run, &RunState::fileRunsReplaced);
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();

    run.apply(ExecutionEvent::fileStateChanged(a, RunFileState::running()));
    run.apply(ExecutionEvent::fileProgress(a, 0.4));
    run.apply(ExecutionEvent::fileProgress(b, 0.4)); // b is not running: no change, no signal
    run.apply(ExecutionEvent::fileStateChanged(b, RunFileState::waiting()));
    run.apply(ExecutionEvent::log("a line"));
    ASSERT_EQ(stateOf.count(), 2);
    EXPECT_EQ(stateOf.at(0).at(0).toUuid(), a);
    EXPECT_EQ(stateOf.at(1).at(0).toUuid(), b);
    ASSERT_EQ(progressOf.count(), 1);
    EXPECT_EQ(progressOf.at(0).at(0).toUuid(), a);
    EXPECT_EQ(replaced.count(), 0);

    run.reset();
    // A reset may announce the replacement more than once, so only a lower bound is checked here.
    // The exact check is that a second reset adds nothing.
    EXPECT_GE(replaced.count(), 1);
    const int afterReset = replaced.count();
    run.reset(); // nothing left to replace
    EXPECT_EQ(replaced.count(), afterReset);
    EXPECT_EQ(stateOf.count(), 2);
}

// Completed files, bytes and elapsed time add up, for example 3 + 1 completed and 2.5 s + 1.5 s.
// Failures do not: the base's two were the files tried again, and one of them failed again, which
// leaves 1. Skipped files and warnings stay as the base had them, and a cancelled retry marks the
// whole result as cancelled.
TEST(RunState, ARetrysSummaryMergesIntoTheOneItRetried) {
    RunSummary base;
    base.completed = 3;
    base.failed = 2;
    base.skipped = 1;
    base.cancelled = 0;
    base.warnings = 1;
    base.originalBytes = 3000;
    base.outputBytes = 1200;
    base.optimized = 2;
    base.metadataStripped = 3;
    base.elapsed = 2.5s;
    RunSummary retry;
    retry.completed = 1;
    retry.failed = 1;
    retry.cancelled = 0;
    retry.originalBytes = 1000;
    retry.outputBytes = 100;
    retry.alreadyOptimized = 1;
    retry.elapsed = 1.5s;
    retry.wasCancelled = true;
    RunSummary expected = base;
    expected.completed = 4;
    expected.failed = 1;
    expected.originalBytes = 4000;
    expected.outputBytes = 1300;
    expected.alreadyOptimized = 1;
    expected.elapsed = 4s;
    expected.wasCancelled = true;
    EXPECT_EQ(mergedWithRetry(base, retry), expected);
}

// A run of five with two failures, then "Try Failed Again" for only those two: the others keep their
// results, the log goes on, one completes and one fails again, and the summary counts both runs.
TEST(RunState, ARunFinishesAfterItsLastEventAndRetriesOnlyItsFailedFiles) {
    Fixture f;
    RunState& run = *f.run;
    f.standIn.failTimes("fail-1.png", 1);
    // Two failures cover the first run and the first retry, so this file completes only in the
    // second retry.
    f.standIn.failTimes("fail-2.png", 2);
    QSignalSpy phaseChanged(&run, &RunState::phaseChanged);
    // Checked inside the signal, because after the wait below it could no longer be seen whether
    // the finished phase came before the last file's state.
    bool everyFileFinishedAtTheEnd = false;
    QObject::connect(&run, &RunState::phaseChanged, [&] {
        if (run.phase().is(RunState::Phase::Kind::finished))
            everyFileFinishedAtTheEnd = run.finishedFileCount() == run.fileStates().size();
    });
    const ExecutionPlan plan = planOf({"a.png", "fail-1.png", "b.png", "fail-2.png", "c.png"});
    run.start(plan, {{ToolID::imageMagick, "/bin/magick"}}, {{ToolID::imageMagick, "6.9"}}, 2);
    run.start(planOf({"other.png"}), {}, {}, 1); // ignored while running
    EXPECT_TRUE(run.phase().is(RunState::Phase::Kind::running));
    EXPECT_TRUE(f.runInProgress());
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::finished));
    // One change to running and one to finished; the ignored start adds none.
    EXPECT_EQ(phaseChanged.count(), 2);
    EXPECT_TRUE(everyFileFinishedAtTheEnd);
    EXPECT_FALSE(f.runInProgress());
    EXPECT_TRUE(run.isResultsPresented());
    EXPECT_EQ(run.frozenPlan(), plan);
    EXPECT_EQ(run.phase().summary.completed, 3);
    EXPECT_EQ(run.phase().summary.failed, 2);
    EXPECT_EQ(run.lastConcurrency(), 2);
    const QStringList firstLog = run.log();
    ASSERT_FALSE(firstLog.isEmpty());
    const RunFileState firstA = run.fileStates().value(f.idOf("a.png"));

    run.retryFailed();
    EXPECT_EQ(f.kindOf("fail-1.png"), Kind::waiting);
    // The retry's clock starts again at zero. The total over both runs appears only when the
    // merged summary is set at the end.
    EXPECT_EQ(run.elapsed(), 0s);
    // If the phase were still finished when retryFailed returns, this wait would pass at once on
    // the first run's result.
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::finished));
    EXPECT_EQ(f.standIn.processed().size(), 7); // five, then the two failed ones again
    EXPECT_EQ(f.kindOf("fail-1.png"), Kind::completed);
    EXPECT_EQ(f.kindOf("fail-2.png"), Kind::failed);
    EXPECT_EQ(run.fileStates().value(f.idOf("a.png")), firstA);
    EXPECT_EQ(run.log().mid(0, firstLog.size()), firstLog);
    EXPECT_GT(run.log().size(), firstLog.size());
    const RunSummary merged = run.phase().summary;
    EXPECT_EQ(merged.completed, 4);
    EXPECT_EQ(merged.failed, 1);
    // Four completed files of 1000 bytes each; the file that failed again adds nothing.
    EXPECT_EQ(merged.originalBytes, 4000);
    EXPECT_EQ(run.elapsed(), merged.elapsed);

    // Another retry merges again; with nothing left failing, or after a reset, it does nothing.
    run.retryFailed();
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::finished));
    EXPECT_EQ(run.phase().summary.completed, 5);
    EXPECT_EQ(run.phase().summary.failed, 0);
    // Cleared so that the retry with nothing to do can be checked against zero.
    phaseChanged.clear();
    run.retryFailed();
    EXPECT_EQ(phaseChanged.count(), 0);
    run.reset();
    EXPECT_TRUE(run.phase().is(RunState::Phase::Kind::idle));
    EXPECT_TRUE(run.fileStates().isEmpty());
    EXPECT_FALSE(run.frozenPlan().has_value());
    EXPECT_TRUE(run.isResultsPresented()); // a reset leaves the results flag and the log
    EXPECT_FALSE(run.log().isEmpty());
    run.retryFailed();
    EXPECT_TRUE(run.phase().is(RunState::Phase::Kind::idle));
}

// Stop: the line is logged (again for a second Stop), the run ends through the usual path once its
// last event is in, and files never started end cancelled. Stop does nothing when no run is under way.
TEST(RunState, StopEndsTheRunWithItsUnstartedFilesCancelled) {
    Fixture f;
    RunState& run = *f.run;
    run.cancel();
    EXPECT_TRUE(run.log().isEmpty());
    QSignalSpy elapsedChanged(&run, &RunState::elapsedChanged);
    // With one file at a time, the hanging file holds the only place and the two later files
    // cannot start.
    run.start(planOf({"hang-1.png", "later-1.png", "later-2.png"}), {}, {}, 1);
    // Stop has to meet active work. If it came earlier, the first file might never reach the
    // processor and the list of processed names would differ.
    ASSERT_EVENTUALLY(f.kindOf("hang-1.png") == Kind::running);
    ASSERT_EVENTUALLY(elapsedChanged.count() >= 2); // the ticker moves the elapsed time on
    run.cancel();
    EXPECT_TRUE(run.isCancelling());
    run.cancel();
    EXPECT_EQ(run.log().count("Stopping. Waiting for active work to finish…"), 2);
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::finished));
    EXPECT_FALSE(run.isCancelling());
    EXPECT_TRUE(run.phase().summary.wasCancelled);
    // The hanging file returns cancelled itself; the other two are marked so without the processor
    // being called for them.
    EXPECT_EQ(run.phase().summary.cancelled, 3);
    for (const QString name : {"hang-1.png", "later-1.png", "later-2.png"})
        EXPECT_EQ(f.kindOf(name), Kind::cancelled) << name.toStdString();
    EXPECT_EQ(f.standIn.processed(), QStringList{"hang-1.png"});
    const QStringList finishedLog = run.log();
    run.cancel();
    EXPECT_EQ(run.log(), finishedLog);

    // Results are dismissed and reset; the next start begins afresh.
    run.dismissResults();
    EXPECT_TRUE(run.phase().is(RunState::Phase::Kind::idle));
    EXPECT_FALSE(run.isResultsPresented());
    EXPECT_TRUE(run.frozenPlan().has_value()); // kept until a reset
    run.start(planOf({"a.png"}), {}, {}, 1);
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::finished));
    EXPECT_EQ(run.fileStates().size(), 1);
    EXPECT_EQ(run.log().count("Stopping. Waiting for active work to finish…"), 0);
}

// A run cut short by quitting leaves the run-in-progress flag set for the next launch.
TEST(RunState, QuittingDuringARunLeavesTheFlagSet) {
    Fixture f;
    f.run->start(planOf({"hang-1.png"}), {}, {}, 1);
    ASSERT_EVENTUALLY(f.kindOf("hang-1.png") == Kind::running);
    // Destroying the RunState plays the part of quitting. The run never reaches the finish that
    // clears the flag, and the defaults live on to be read.
    f.run.reset();
    EXPECT_TRUE(f.runInProgress());
}

// The expected values are half the processors, rounded down and kept between 1 and 4: 7 gives 3, 1
// gives 1 and 64 gives 4. Reduced energy use brings even 64 processors down to 1.
TEST(RunConcurrency, FollowsTheProcessorCountAndTheEnergySetting) {
    struct Case {
        int processors;
        bool reduceEnergyUse;
        int concurrency;
    };
    for (const Case& c : std::vector<Case>{{1, false, 1},
                                           {2, false, 1},
                                           {3, false, 1},
                                           {4, false, 2},
                                           {7, false, 3},
                                           {8, false, 4},
                                           {64, false, 4},
                                           {64, true, 1}}) {
        SCOPED_TRACE(c.processors);
        EXPECT_EQ(runConcurrency(c.processors, c.reduceEnergyUse), c.concurrency);
    }
    // The real count depends on the machine, so only its lower bound can be checked.
    EXPECT_GE(activeProcessorCount(), 1);
}

} // namespace
} // namespace quorvelle
