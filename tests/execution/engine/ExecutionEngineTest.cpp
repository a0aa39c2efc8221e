/*
 * Checks how the engine schedules files, counts results, handles output folders, stops, and reacts
 * when a tool dies or can't start. Most tests replace the engine's processFile: FileRunStandIn
 * holds each worker on a condition variable until the test releases it by name, while EventLog
 * gathers the events. Later tests let processFile call runTool, either with shell scripts through
 * a ProcessRunner or with RefusingRunner, which makes up launch errors. Tests that act in the
 * middle of a run start it on a second thread and must join that thread before they read its
 * summary.
 */
#include "execution/engine/ExecutionEngine.h"

#include "execution/process/ProcessRunner.h"
#include "execution/process/ToolRun.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <cerrno>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace quorvelle {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Without a folder the file gets no resolved name either, which makes it one the run skips. The
// default folder already exists, so most tests leave no folder for the run to create.
PlannedFile planned(const QString& name, std::optional<fs::path> folder = fs::path("/tmp"),
                    std::vector<ExecutionStep> steps = {}) {
    PlannedFile file;
    file.input.id = QUuid::createUuid();
    file.input.displayName = name;
    // The summary test adds up these 1000 bytes, so changing the number changes its expected
    // totals.
    file.input.byteCount = 1000;
    if (folder) {
        file.resolvedFileName = name;
        file.destinationFolder = *folder;
    }
    file.steps = std::move(steps);
    return file;
}

// For comparing names whose order is left to the threads. Duplicates collapse, so a file started
// twice wouldn't show in such a comparison.
std::set<QString> asSet(const QStringList& names) {
    return {names.begin(), names.end()};
}

ExecutionStep videoStep(VideoPreset preset) {
    ConvertVideoParameters parameters;
    parameters.preset = preset;
    return ExecutionStep::convertVideo(parameters);
}

// A stand-in for the per-file run: every file waits until the test releases it (or a stop arrives)
// and then returns the state the test chose for it. It records the start order and how many files
// (and videos) were in progress at once.
class FileRunStandIn {
public:
    ExecutionEngine::FileProcessor processor() {
        return [this](const PlannedFile& file, ExecutionEngine::FileStats& stats,
                      const ExecutionEventHandler& handler, const ExecutionEngine&, std::stop_token stop) {
            const QString name = *file.resolvedFileName;
            const bool video = name.startsWith('V');
            {
                std::lock_guard guard(m_lock);
                starts.push_back(name);
                // The file is counted before the maximum is taken, so the peak includes it.
                maxInFlight = std::max(maxInFlight, ++m_inFlight);
                if (video)
                    maxVideos = std::max(maxVideos, ++m_videos);
                m_changed.notify_all();
            }
            // Called without holding m_lock, so the handler may take its own lock freely. The
            // start is already recorded by then, so waitForStarts can return before this event is
            // logged.
            handler(ExecutionEvent::fileStateChanged(file.input.id, RunFileState::preparing()));
            std::unique_lock guard(m_lock);
            // Wakes on a release or on a stop request. After a stop it returns even though the
            // file was not released.
            m_changed.wait(guard, stop, [&] { return m_releaseAll || m_released.contains(name); });
            // Counted down under the lock before the worker returns. The engine can't give the
            // slot to another file earlier, so the maximum never includes a finished file.
            --m_inFlight;
            if (video)
                --m_videos;
            // A file that was released before it woke still ends normally, even when a stop has
            // arrived as well.
            if (stop.stop_requested() && !m_releaseAll && !m_released.contains(name))
                return RunFileState::cancelled();
            // Filled in whatever the outcome is, so a test can check that the statistics of a
            // failed file are ignored.
            if (const auto found = statsFor.find(name); found != statsFor.end())
                stats = found->second;
            if (const auto found = outcomes.find(name); found != outcomes.end())
                return found->second;
            return RunFileState::completed(400, "/out/" + name);
        };
    }

    void release(const QString& name) {
        std::lock_guard guard(m_lock);
        m_released.insert(name);
        m_changed.notify_all();
    }
    // When called before the run, no file waits at all, which suits tests that look only at
    // results.
    void releaseEverything() {
        std::lock_guard guard(m_lock);
        m_releaseAll = true;
        m_changed.notify_all();
    }
    // Waits until `count` files have started.
    QStringList waitForStarts(std::size_t count) {
        std::unique_lock guard(m_lock);
        // After ten seconds it returns whatever has started, so a missing start shows up as a
        // failed comparison and not as a hang.
        m_changed.wait_for(guard, 10s, [&] { return static_cast<std::size_t>(starts.size()) >= count; });
        return starts;
    }
    QStringList startOrder() {
        std::lock_guard guard(m_lock);
        return starts;
    }

    // Set this and statsFor before the run begins, because tests write them without the lock. The
    // two maxima are likewise read only once the run has ended.
    std::map<QString, RunFileState> outcomes;
    std::map<QString, ExecutionEngine::FileStats> statsFor;
    int maxInFlight = 0;
    int maxVideos = 0;

private:
    std::mutex m_lock;
    // The _any variant is needed because a plain std::condition_variable has no wait that takes a
    // stop token.
    std::condition_variable_any m_changed;
    QStringList starts;
    std::set<QString> m_released;
    bool m_releaseAll = false;
    int m_inFlight = 0;
    int m_videos = 0;
};

// Collects events from any thread.
struct EventLog {
    std::mutex lock;
    std::vector<ExecutionEvent> events;
    ExecutionEventHandler handler() {
        return [this](const ExecutionEvent& event) {
            std::lock_guard guard(lock);
            events.push_back(event);
        };
    }
    // Hands out a copy, so callers can walk the events while others arrive. The mutex isn't
    // recursive, so statesOf and logLines must not hold it when they call this.
    std::vector<ExecutionEvent> all() {
        std::lock_guard guard(lock);
        return events;
    }
    // The states reported for one file, in order.
    std::vector<RunFileState::Kind> statesOf(const QUuid& id) {
        std::vector<RunFileState::Kind> kinds;
        for (const ExecutionEvent& event : all())
            if (event.kind == ExecutionEvent::Kind::fileState && event.fileID == id)
                kinds.push_back(event.state.kind);
        return kinds;
    }
    QStringList logLines() {
        QStringList lines;
        for (const ExecutionEvent& event : all())
            if (event.kind == ExecutionEvent::Kind::log)
                lines << event.line;
        return lines;
    }
};

ExecutionEngine engineWith(FileRunStandIn& standIn, int concurrency) {
    ExecutionEngine engine;
    engine.concurrency = concurrency;
    engine.processFile = standIn.processor();
    return engine;
}

TEST(ExecutionEngine, ReportsWaitingThenTheTerminalStateOfEveryRunnableFile) {
    FileRunStandIn standIn;
    standIn.releaseEverything();
    ExecutionPlan plan{{planned("a.png"), planned("b.png", std::nullopt), planned("c.png")}};
    EventLog log;
    const RunSummary summary = engineWith(standIn, 4).run(plan, std::nullopt, log.handler(), {});

    EXPECT_EQ(summary.skipped, 1);
    EXPECT_EQ(summary.completed, 2);
    EXPECT_FALSE(summary.wasCancelled);
    const auto events = log.all();
    // Two waiting states, the starting line, two preparing states, two completed states and the
    // finishing line make eight. The skipped file adds none.
    ASSERT_EQ(events.size(), 8u);
    // The waiting states come in plan order before the starting line. After that the two files'
    // events may interleave, so only the ends of the list are compared by position.
    EXPECT_EQ(events[0], ExecutionEvent::fileStateChanged(plan.files[0].input.id, RunFileState::waiting()));
    EXPECT_EQ(events[1], ExecutionEvent::fileStateChanged(plan.files[2].input.id, RunFileState::waiting()));
    EXPECT_EQ(events[2], ExecutionEvent::log("Starting run: 2 file(s), concurrency 4"));
    EXPECT_EQ(events.back(), ExecutionEvent::log("Run finished: 2 completed, 0 failed, 0 cancelled"));
    for (const PlannedFile* file : {&plan.files[0], &plan.files[2]}) {
        SCOPED_TRACE(file->resolvedFileName.value_or("").toStdString());
        EXPECT_EQ(log.statesOf(file->input.id),
                  (std::vector{RunFileState::Kind::waiting, RunFileState::Kind::preparing,
                               RunFileState::Kind::completed}));
    }
    EXPECT_TRUE(log.statesOf(plan.files[1].input.id).empty());
}

TEST(ExecutionEngine, ChosenIdsRestrictTheRunAndNoMatchMeansNoEvents) {
    FileRunStandIn standIn;
    standIn.releaseEverything();
    ExecutionPlan plan{{planned("a.png"), planned("b.png"), planned("c.png", std::nullopt)}};
    const auto engine = engineWith(standIn, 2);

    // An empty set is not the same as no set: std::nullopt runs the whole plan, while an empty set
    // chooses nothing.
    for (const std::set<QUuid>& ids : {std::set<QUuid>{}, std::set<QUuid>{QUuid::createUuid()}}) {
        SCOPED_TRACE(ids.empty() ? "no ids" : "an unknown id");
        EventLog log;
        const RunSummary summary = engine.run(plan, ids, log.handler(), {});
        // A default summary with the measured time copied in, so one comparison covers all the
        // counters.
        RunSummary expected;
        expected.elapsed = summary.elapsed;
        EXPECT_EQ(summary, expected);
        EXPECT_GE(summary.elapsed.count(), 0.0);
        EXPECT_TRUE(log.all().empty());
    }

    EventLog log;
    // c.png is chosen but has no output name, so it counts as skipped. a.png isn't chosen and
    // doesn't appear in the summary at all.
    const RunSummary summary =
        engine.run(plan, std::set{plan.files[1].input.id, plan.files[2].input.id}, log.handler(), {});
    EXPECT_EQ(summary.completed, 1);
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_EQ(standIn.startOrder(), QStringList{"b.png"});
}

TEST(ExecutionEngine, RunsAtMostOneVideoAtATimeAndLetsOtherFilesOvertake) {
    FileRunStandIn standIn;
    ExecutionPlan plan{{planned("V1.mov", "/tmp", {videoStep(VideoPreset::webMP4)}),
                        planned("V2.mov", "/tmp", {videoStep(VideoPreset::gif)}),
                        planned("A1.mov", "/tmp", {videoStep(VideoPreset::audioOnly)}), planned("I1.png")}};
    std::jthread run([&] { engineWith(standIn, 2).run(plan, std::nullopt, {}, {}); });

    // Files start together, so their own reports may come in either order.
    EXPECT_EQ(asSet(standIn.waitForStarts(2)),
              asSet({"V1.mov", "A1.mov"})); // an audio extraction is no video
    // Frees a slot. V2.mov is next in the plan but has to wait for V1.mov, so I1.png overtakes it.
    standIn.release("A1.mov");
    EXPECT_EQ(asSet(standIn.waitForStarts(3)), asSet({"V1.mov", "A1.mov", "I1.png"}));
    standIn.release("I1.png");
    // A start that must not happen gives nothing to wait for, so the test allows some time for a
    // wrong one to show itself.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(standIn.startOrder().size(), 3); // V2 waits for V1 although a slot is free
    standIn.release("V1.mov");
    EXPECT_EQ(standIn.waitForStarts(4).last(), "V2.mov");
    // V2.mov is still held at this point, and the join below would never return without this.
    standIn.releaseEverything();
    run.join();
    EXPECT_EQ(standIn.maxVideos, 1);
}

TEST(ExecutionEngine, NeverRunsMoreFilesThanTheConcurrencyAndStartsInPlanOrder) {
    for (int concurrency : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "concurrency " << concurrency);
        FileRunStandIn standIn;
        ExecutionPlan plan;
        QStringList names;
        for (int i = 0; i < 7; ++i) {
            names << QString("f%1.png").arg(i);
            plan.files.push_back(planned(names.last()));
        }
        std::jthread run([&] { engineWith(standIn, concurrency).run(plan, std::nullopt, {}, {}); });
        for (int i = 0; i < 7; ++i) {
            // Before file i is released, exactly the first i + concurrency files have started.
            const int expected = std::min(7, i + concurrency);
            // With concurrency 3 and i = 2, f0 and f1 are finished and f2 to f4 are running, so
            // five have started. From i = 4 on the sum passes the end of the plan and min keeps it
            // at seven.
            standIn.waitForStarts(static_cast<std::size_t>(expected));
            // Gives a file started beyond the limit time to appear before the comparison.
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(asSet(standIn.startOrder()), asSet(names.first(expected))) << concurrency << " " << i;
            standIn.release(names[i]);
        }
        run.join();
        // With more slots, files started together race to record their names, so the exact order
        // can be compared only when one runs at a time.
        if (concurrency == 1) {
            EXPECT_EQ(standIn.startOrder(), names);
        }
        // Equality proves both sides: the limit was never passed, and every slot was in use at
        // some point.
        EXPECT_EQ(standIn.maxInFlight, concurrency);
    }
}

TEST(ExecutionEngine, AStopStartsNoFurtherFileAndReportsTheUnstartedOnesCancelledInOrder) {
    FileRunStandIn standIn;
    ExecutionPlan plan;
    for (int i = 0; i < 5; ++i)
        plan.files.push_back(planned(QString("f%1.png").arg(i)));
    EventLog log;
    std::stop_source stop;
    // Written by the run's thread, so it may be read only after the join.
    RunSummary summary;
    std::jthread run(
        [&] { summary = engineWith(standIn, 2).run(plan, std::nullopt, log.handler(), stop.get_token()); });
    // The stop has to come after both slots are filled. Earlier, it would be a matter of chance
    // which files had started.
    standIn.waitForStarts(2);
    stop.request_stop();
    run.join();

    EXPECT_EQ(asSet(standIn.startOrder()), asSet({"f0.png", "f1.png"}));
    // Two files that were running and three that never started.
    EXPECT_EQ(summary.cancelled, 5);
    EXPECT_TRUE(summary.wasCancelled);
    std::vector<QUuid> cancelledOrder;
    for (const ExecutionEvent& event : log.all())
        if (event.kind == ExecutionEvent::Kind::fileState && event.state == RunFileState::cancelled())
            cancelledOrder.push_back(event.fileID);
    ASSERT_EQ(cancelledOrder.size(), 5u);
    // The two running files may wake in either order, so they are compared as a set. The three
    // after them must follow the plan.
    const std::set<QUuid> running(cancelledOrder.begin(), cancelledOrder.begin() + 2);
    EXPECT_EQ(running, (std::set{plan.files[0].input.id, plan.files[1].input.id}));
    for (int i = 2; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cancelledOrder[i], plan.files[i].input.id);
    }
    EXPECT_EQ(log.logLines().last(), "Run finished: 0 completed, 0 failed, 5 cancelled");
}

TEST(ExecutionEngine, CountsOutcomesIntoTheSummary) {
    FileRunStandIn standIn;
    standIn.releaseEverything();
    ExecutionPlan plan{{planned("unknown-size.png"), planned("warned.png"), planned("warned-failed.png"),
                        planned("optimized.png"), planned("already.png"), planned("stopped.png")}};
    // Without a known original size, this file adds nothing to originalBytes, though its output is
    // still counted.
    plan.files[0].input.byteCount.reset();
    plan.files[1].warnings = {PipelineWarning{"Heads up."}};
    plan.files[2].warnings = {PipelineWarning{"Heads up."}};
    standIn.outcomes = {{"unknown-size.png", RunFileState::completed(100, "/o/1")},
                        {"warned.png", RunFileState::completed(200, "/o/2")},
                        {"warned-failed.png", RunFileState::failed("Nope.", "details")},
                        {"optimized.png", RunFileState::completed(300, "/o/4")},
                        {"already.png", RunFileState::completed(1000, "/o/5", "Already optimized")},
                        {"stopped.png", RunFileState::cancelled()}};
    // The failed file is given the same flags as optimized.png, yet the counts below stay at one:
    // only completed files add to them.
    standIn.statsFor = {{"optimized.png", {true, false, true, {}, std::nullopt}},
                        {"already.png", {false, true, false, {"Already optimized"}, std::nullopt}},
                        {"warned-failed.png", {true, false, true, {}, std::nullopt}}};
    const RunSummary summary = engineWith(standIn, 3).run(plan, std::nullopt, {}, {});

    EXPECT_EQ(summary.completed, 4);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.cancelled, 1);
    EXPECT_EQ(summary.warnings, 1); // the failed file's warning does not count
    // The completed files with a known size are warned, optimized and already, at 1000 bytes each.
    // The output total includes the unknown one: 100 + 200 + 300 + 1000 = 1600.
    EXPECT_EQ(summary.originalBytes, 3000);
    EXPECT_EQ(summary.outputBytes, 1600);
    EXPECT_EQ(summary.optimized, 1);
    EXPECT_EQ(summary.alreadyOptimized, 1);
    EXPECT_EQ(summary.metadataStripped, 1);
    // A file may end as cancelled without the run being cancelled. No stop was requested here, so
    // the flag stays false.
    EXPECT_FALSE(summary.wasCancelled);
}

TEST(ExecutionEngine, CreatesMissingOutputFoldersOnceAndRemovesTheOnesLeftEmpty) {
    const fs::path root = test::makeTempFolder();
    const fs::path shared = root / "new" / "nested"; // both levels missing
    const fs::path kept = root / "used";
    const fs::path existing = root / "existing";
    fs::create_directory(existing);
    {
        // The inner scope closes the file at once. It is a regular file standing where e.png needs
        // a parent folder, so that folder can't be created.
        QFile blocker(QString::fromStdString((root / "file").string()));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The empty component gives b.png's folder a trailing slash, so one folder is spelled in two
    // ways and must still be handled as one.
    ExecutionPlan plan{{planned("a.png", shared), planned("b.png", shared / ""), planned("c.png", kept),
                        planned("d.png", existing), planned("e.png", root / "file" / "sub")}};

    std::mutex lock;
    std::vector<bool> folderThere;
    ExecutionEngine engine;
    engine.concurrency = 2;
    engine.processFile = [&](const PlannedFile& file, ExecutionEngine::FileStats&,
                             const ExecutionEventHandler&, const ExecutionEngine&, std::stop_token) {
        {
            std::lock_guard guard(lock);
            // Looks at the disk while the file is being processed, which shows that the folder was
            // made before and not removed too early.
            folderThere.push_back(fs::is_directory(*file.destinationFolder));
        }
        if (file.destinationFolder == kept) {
            QFile output(QString::fromStdString((kept / "c.png").string()));
            // Opening for writing creates an empty file, which is enough to keep the "used" folder
            // from being empty when the run ends.
            output.open(QIODevice::WriteOnly);
            return RunFileState::completed(0, output.fileName());
        }
        return RunFileState::failed("The output couldn't be moved into place.", {});
    };
    const RunSummary summary = engine.run(plan, std::nullopt, {}, {});

    // a.png, b.png and d.png fail in the function above and e.png for want of its folder. Only
    // c.png completes.
    EXPECT_EQ(summary.failed, 4); // including the file whose folder could not be made
    EXPECT_EQ(std::ranges::count(folderThere, true), 4);
    EXPECT_FALSE(fs::exists(shared));
    EXPECT_FALSE(fs::exists(root / "new")); // the parent the run made goes too
    EXPECT_TRUE(fs::exists(kept / "c.png"));
    EXPECT_TRUE(fs::is_directory(existing)); // it was there before: never removed
    EXPECT_TRUE(fs::is_regular_file(root / "file"));
}

// The per-file run's tool runs with real processes, through the real runner.
ExecutionEngine toolEngine(const QString& script) {
    ExecutionEngine engine;
    engine.runner = std::make_shared<ProcessRunner>(300ms);
    engine.concurrency = 2;
    // The script is captured by value because this function has returned by the time the engine
    // calls the lambda.
    engine.processFile = [script](const PlannedFile&, ExecutionEngine::FileStats&,
                                  const ExecutionEventHandler& handler, const ExecutionEngine& engine,
                                  std::stop_token stop) {
        ToolRun run;
        run.invocation = {"/bin/sh", {"-c", script}, ToolInvocation::defaultEnvironment(), std::nullopt};
        run.toolName = "magick";
        // Turns the tool's output into log events, which is how a test sees what its script
        // prints.
        run.outputHandler = [&handler](OutputStream, const QString& chunk) {
            handler(ExecutionEvent::log(chunk));
        };
        run.errorSentence = [](std::int32_t, const QString&) { return QString("Tool failed."); };
        const ToolRunResult result = runTool(run, engine, stop);
        // runTool gives a state only when the file should end there. Without one the tool went
        // well, and the file counts as completed.
        return result.state.value_or(RunFileState::completed(0, "/out"));
    };
    return engine;
}

TEST(ExecutionEngine, AToolThatDiesWithoutAStopFailsTheFile) {
    EventLog log;
    // In the script, $$ is the shell's own process ID, so the shell kills itself. No stop was
    // requested, so this must count as a failure and not as a cancellation.
    const RunSummary summary =
        toolEngine("kill -KILL $$").run(ExecutionPlan{{planned("a.png")}}, std::nullopt, log.handler(), {});
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.cancelled, 0);
    EXPECT_FALSE(summary.wasCancelled);
    const auto states = log.all();
    const auto terminal = std::ranges::find_if(states, [](const ExecutionEvent& e) {
        return e.kind == ExecutionEvent::Kind::fileState && e.state.isTerminal();
    });
    // Guards the dereferences below in case no end state was reported.
    ASSERT_NE(terminal, states.end());
    EXPECT_EQ(terminal->state.message, "The magick process stopped unexpectedly.");
    EXPECT_TRUE(terminal->state.technicalDetails.contains("Signal: 9 (SIGKILL)"));
}

TEST(ExecutionEngine, StopEndsTheRunEvenWhenToolsIgnoreTheTerminateRequest) {
    std::mutex lock;
    std::condition_variable readyChanged;
    int ready = 0;
    const ExecutionEventHandler handler = [&](const ExecutionEvent& event) {
        if (event.kind == ExecutionEvent::Kind::log && event.line.contains("ready")) {
            std::lock_guard guard(lock);
            ++ready;
            readyChanged.notify_all();
        }
    };
    ExecutionPlan plan{{planned("a.png"), planned("b.png"), planned("c.png")}};
    std::stop_source stop;
    RunSummary summary;
    std::jthread run([&] {
        // A signal ignored by the shell stays ignored in the programs it starts, so sleep doesn't
        // react to the terminate request either. Its 30 seconds are far beyond the limit checked
        // below, so a run that waited for it would fail.
        summary = toolEngine("trap '' TERM; echo ready; /bin/sleep 30")
                      .run(plan, std::nullopt, handler, stop.get_token());
    });
    bool bothRunning = false;
    {
        std::unique_lock guard(lock);
        // The script prints "ready" only after its trap is set. Stopping before both have printed
        // could end a shell that doesn't ignore the request yet, and the test would prove nothing.
        bothRunning = readyChanged.wait_for(guard, 10s, [&] { return ready == 2; });
    }
    // Not an ASSERT: leaving the test here would skip the stop request, and the thread's
    // destructor would then wait for the sleeps to end.
    EXPECT_TRUE(bothRunning);
    const auto stoppedAt = std::chrono::steady_clock::now();
    stop.request_stop();
    run.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, 5s);
    // Two files whose tools were running, and c.png, which never got one of the two slots.
    EXPECT_EQ(summary.cancelled, 3);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_TRUE(summary.wasCancelled);
}

// A runner whose starts of a file's tool fail with the given errno a set number of times, the way
// a system out of descriptors or processes refuses them; every other start succeeds at once.
class RefusingRunner : public ProcessRunning {
public:
    RefusingRunner(int error, std::map<QString, int> refusals)
        : m_error(error), m_refusals(std::move(refusals)) {}

    std::expected<ProcessResult, ProcessRunnerError> run(const ToolInvocation& invocation, std::stop_token,
                                                         OutputHandler) override {
        std::lock_guard guard(m_lock);
        // The first argument is the file's name, as refusingEngine sets it up. Counting and
        // refusing both depend on that.
        const QString file = invocation.arguments.value(0);
        // Counted before the decision and under the same lock, so whoever waits for this start
        // wakes to find the refusal already used up.
        ++starts[file];
        m_changed.notify_all();
        // A file not listed is entered with zero refusals, so its tool starts at once. The
        // reference lets the decrement reach the map.
        if (int& left = m_refusals[file]; left > 0) {
            --left;
            return std::unexpected(
                ProcessRunnerError{ProcessRunnerError::Kind::launchFailed, "Too many open files", m_error});
        }
        return ProcessResult{};
    }

    // Waits until the file's tool has been refused once.
    void waitForRefusal(const QString& file) {
        std::unique_lock guard(m_lock);
        // Has no time limit, so it returns only if the file's tool is really started at some
        // point.
        m_changed.wait(guard, [&] { return starts[file] > 0; });
    }

    void markRunning(const QString& file) {
        std::lock_guard guard(m_lock);
        running.insert(file);
        m_changed.notify_all();
    }

    void waitUntilRunning(const QString& file) {
        std::unique_lock guard(m_lock);
        m_changed.wait(guard, [&] { return running.contains(file); });
    }

    std::set<QString> running;

    // How often each file's tool was asked for, refused starts included. Tests read it without the
    // lock once the run is over.
    std::map<QString, int> starts;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_error;
    std::map<QString, int> m_refusals;
};

// Each file runs one tool named after it; a.png starts its tool once b.png is running, and b.png
// waits until a.png's tool was refused, so it is still running then.
ExecutionEngine refusingEngine(const std::shared_ptr<RefusingRunner>& runner, int concurrency) {
    ExecutionEngine engine;
    engine.concurrency = concurrency;
    engine.runner = runner;
    engine.processFile = [runner](const PlannedFile& file, ExecutionEngine::FileStats&,
                                  const ExecutionEventHandler&, const ExecutionEngine& engine,
                                  std::stop_token stop) {
        const QString name = *file.resolvedFileName;
        // The two names hold each other in step, which needs both files running at once. With one
        // slot, a.png would wait forever for b.png, so the test with concurrency 1 uses other
        // names.
        if (name == "b.png") {
            runner->markRunning(name);
            runner->waitForRefusal("a.png");
        } else if (name == "a.png") {
            runner->waitUntilRunning("b.png");
        }
        ToolRun run;
        // Never launched: RefusingRunner answers for it without starting a process.
        run.invocation.executableURL = "/bin/true";
        run.invocation.arguments = {name};
        run.toolName = "magick";
        ToolRunResult result = runTool(run, engine, stop);
        return result.state ? *result.state : RunFileState::completed(1, "/out/" + name);
    };
    return engine;
}

TEST(ExecutionEngine, AToolRefusedForWantOfResourcesStartsAgainOnceAnotherFileFinishes) {
    // These stand for too many open files in the process, too many in the whole system, and a
    // resource that is unavailable for now, such as a further process.
    for (const int error : {EMFILE, ENFILE, EAGAIN}) {
        SCOPED_TRACE(error);
        const auto runner = std::make_shared<RefusingRunner>(error, std::map<QString, int>{{"a.png", 1}});
        EventLog log;
        const RunSummary summary = refusingEngine(runner, 2).run(
            ExecutionPlan{{planned("a.png"), planned("b.png")}}, std::nullopt, log.handler(), {});
        EXPECT_EQ(summary.completed, 2);
        EXPECT_EQ(summary.failed, 0);
        // The first start is refused while b.png is still running. b.png then finishes, and the
        // second start succeeds because the single refusal is used up.
        EXPECT_EQ(runner->starts["a.png"], 2);
        EXPECT_EQ(runner->starts["b.png"], 1);
    }
}

TEST(ExecutionEngine, AToolRefusedWhileNothingElseRunsFailsTheFileAndTheOthersGoOn) {
    struct Case {
        int error;
        QString message;
    };
    for (const Case& c : {Case{EMFILE, "The system's limit on open files was reached."},
                          Case{ENFILE, "The system's limit on open files was reached."},
                          Case{EAGAIN, "The magick process couldn't be started."},
                          Case{ENOMEM, "There isn't enough memory to process this file."}}) {
        SCOPED_TRACE(c.error);
        // One file at a time: nothing else runs whose end would free anything, so it fails at once.
        const auto runner = std::make_shared<RefusingRunner>(c.error, std::map<QString, int>{{"c.png", 5}});
        EventLog log;
        ExecutionPlan plan{{planned("c.png"), planned("d.png")}};
        const RunSummary summary = refusingEngine(runner, 1).run(plan, std::nullopt, log.handler(), {});
        EXPECT_EQ(summary.failed, 1);
        // d.png has no refusals, so its success shows that the failure before it didn't end the
        // run.
        EXPECT_EQ(summary.completed, 1);
        // Five refusals were prepared but only one was used, so the engine made no second attempt.
        EXPECT_EQ(runner->starts["c.png"], 1);
        const auto states = log.all();
        const auto failed = std::ranges::find_if(states, [&](const ExecutionEvent& e) {
            return e.kind == ExecutionEvent::Kind::fileState && e.fileID == plan.files[0].input.id &&
                   e.state.kind == RunFileState::Kind::failed;
        });
        ASSERT_NE(failed, states.end());
        // Both limits on open files share one sentence and a lack of memory has its own, while
        // EAGAIN gets the general one about the process not starting.
        EXPECT_EQ(failed->state.message, c.message);
    }
}

} // namespace
} // namespace quorvelle
