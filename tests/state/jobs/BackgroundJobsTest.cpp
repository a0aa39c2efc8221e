#include "state/jobs/BackgroundJobs.h"

#include "StateTesting.h"
#include "recipes/RecipeLibrary.h"
#include "state/jobs/EngineBatchJob.h"
#include "state/jobs/HomebrewOperationJob.h"

#include <QCoreApplication>
#include <QPromise>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <map>

namespace quorvelle {
namespace {

using namespace std::chrono_literals;

struct Tagged {
    int thread = 0;
    int sequence = 0;
};

// Events from several threads of one job reach the GUI thread in the order they were reported, on the
// GUI thread, and the result comes after the last of them.
TEST(BackgroundJobs, DeliversEveryEventInOrderAndTheResultLast) {
    QObject context;
    BackgroundJobs jobs(&context);
    constexpr int threads = 4;
    constexpr int perThread = 5000;
    std::map<int, int> lastSequence;
    int delivered = 0;
    bool allOnGuiThread = true;
    std::optional<int> result;
    int eventsBeforeResult = -1;

    const JobHandle handle = jobs.runWithEvents<Tagged>(
        [](std::stop_token, const JobEvents<Tagged>& events) {
            std::vector<std::jthread> workers;
            for (int t = 0; t < threads; ++t)
                workers.emplace_back([&events, t] {
                    for (int i = 0; i < perThread; ++i)
                        events({t, i});
                });
            workers.clear();
            return 42;
        },
        [&](Tagged&& event) {
            allOnGuiThread &= QThread::currentThread() == context.thread();
            EXPECT_EQ(event.sequence,
                      lastSequence.contains(event.thread) ? lastSequence[event.thread] + 1 : 0);
            lastSequence[event.thread] = event.sequence;
            ++delivered;
        },
        [&](int value) {
            result = value;
            eventsBeforeResult = delivered;
        });

    EXPECT_TRUE(handle.isActive());
    EXPECT_EVENTUALLY(result.has_value());
    EXPECT_EQ(result, 42);
    EXPECT_EQ(eventsBeforeResult, threads * perThread);
    EXPECT_TRUE(allOnGuiThread);
    EXPECT_FALSE(handle.isActive());
}

// A discarded job (cancelled, or replaced by a newer one) delivers nothing more, not even what it had
// already queued; a job asked only to stop still delivers what it reports on the way out.
TEST(BackgroundJobs, DiscardDropsEverythingWhileStopStillDelivers) {
    QObject context;
    BackgroundJobs jobs(&context);
    std::vector<QString> seen;
    const auto untilStopped = [](QString name) {
        return [name](std::stop_token stop, const JobEvents<QString>& events) {
            events(name + " started");
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
            events(name + " stopping");
            return name + " result";
        };
    };
    const auto record = [&](QString&& text) { seen.push_back(text); };

    JobHandle older = jobs.runWithEvents<QString>(untilStopped("older"), record, record);
    ASSERT_EVENTUALLY(!seen.empty());
    // A newer job replaces the older one, which still runs on its thread for a moment.
    older.discard();
    JobHandle newer = jobs.runWithEvents<QString>(untilStopped("newer"), record, record);
    ASSERT_EVENTUALLY(seen.size() == 2);
    newer.requestStop();
    EXPECT_EVENTUALLY(!newer.isActive());
    EXPECT_EVENTUALLY(jobs.runningCount() == 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(seen,
              (std::vector<QString>{"older started", "newer started", "newer stopping", "newer result"}));
    EXPECT_TRUE(older.stopRequested());
    EXPECT_FALSE(older.isActive());
}

// The owner going away stops its jobs, waits for them and delivers nothing afterwards.
TEST(BackgroundJobs, DestroyingTheOwnerStopsAndWaitsForItsJobs) {
    std::atomic<bool> sawStop = false;
    bool delivered = false;
    {
        QObject context;
        BackgroundJobs jobs(&context);
        jobs.run(
            [&](std::stop_token stop) {
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(1ms);
                sawStop = true;
            },
            [&] { delivered = true; });
    }
    EXPECT_TRUE(sawStop);
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

// The Recipe library answers on its own worker; its answers arrive in the order they were asked for,
// and a discarded one is dropped.
TEST(JobAdaptors, LibraryFuturesArriveInTheOrderAsked) {
    QObject context;
    BackgroundJobs jobs(&context);
    RecipeLibrary library(test::makeTempFolder() / "Recipes");
    std::vector<QString> answers;
    Recipe recipe;
    recipe.id = QUuid::createUuid();
    recipe.name = "Night";
    recipe.createdAt = recipe.updatedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);

    jobs.await(library.loadAll(), [&](RecipeListing listing) {
        answers.push_back(QString("listed %1").arg(listing.summaries.size()));
    });
    jobs.await(library.save(recipe), [&](auto saved) { answers.push_back(saved ? "saved" : "failed"); });
    const JobHandle dropped =
        jobs.await(library.loadAll(), [&](RecipeListing) { answers.push_back("dropped answer"); });
    dropped.discard();
    const JobHandle last = jobs.await(library.loadAll(), [&](RecipeListing listing) {
        answers.push_back(QString("listed %1").arg(listing.summaries.size()));
    });
    EXPECT_EVENTUALLY(!last.isActive());
    EXPECT_EQ(answers, (std::vector<QString>{"listed 0", "saved", "listed 1"}));
}

// A future can finish after the state object that awaited it is gone (the library outlives it); its
// result then reaches nobody, and nothing is posted to the object that no longer exists.
TEST(JobAdaptors, AFutureFinishingAfterItsOwnerIsGoneDeliversNothing) {
    QPromise<int> promise;
    promise.start();
    bool delivered = false;
    {
        QObject context;
        BackgroundJobs jobs(&context);
        jobs.await(promise.future(), [&](int) { delivered = true; });
    }
    std::thread finisher([&] {
        promise.addResult(7);
        promise.finish();
    });
    finisher.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

// The engine reports from its file workers; every event comes over in order, and the summary after the
// last one.
TEST(JobAdaptors, EngineEventsArriveInOrderBeforeTheSummary) {
    QObject context;
    BackgroundJobs jobs(&context);
    ExecutionPlan plan;
    for (int i = 0; i < 200; ++i) {
        PlannedFile file;
        file.input.id = QUuid::createUuid();
        file.input.displayName = QString("f%1.png").arg(i);
        file.resolvedFileName = file.input.displayName;
        file.destinationFolder = test::makeTempFolder();
        plan.files.push_back(file);
    }
    ExecutionEngine engine;
    engine.concurrency = 4;
    engine.processFile = [](const PlannedFile& file, ExecutionEngine::FileStats&,
                            const ExecutionEventHandler& handler, const ExecutionEngine&, std::stop_token) {
        handler(ExecutionEvent::fileStateChanged(file.id(), RunFileState::running()));
        handler(ExecutionEvent::fileProgress(file.id(), 0.5));
        return RunFileState::completed(1, "out");
    };
    std::map<QUuid, std::vector<RunFileState::Kind>> perFile;
    std::optional<RunSummary> summary;
    std::size_t filesDoneAtSummary = 0;
    runEngineBatch(
        jobs, engine, std::make_shared<const ExecutionPlan>(plan), std::nullopt,
        [&](ExecutionEvent&& event) {
            if (event.kind == ExecutionEvent::Kind::fileState)
                perFile[event.fileID].push_back(event.state.kind);
        },
        [&](RunSummary&& result) {
            summary = result;
            filesDoneAtSummary = std::count_if(perFile.begin(), perFile.end(), [](const auto& entry) {
                return !entry.second.empty() && entry.second.back() == RunFileState::Kind::completed;
            });
        });
    ASSERT_EVENTUALLY(summary.has_value());
    EXPECT_EQ(summary->completed, 200);
    EXPECT_EQ(filesDoneAtSummary, 200u);
    for (const auto& [id, kinds] : perFile) {
        SCOPED_TRACE(id.toString().toStdString());
        EXPECT_EQ(kinds, (std::vector{RunFileState::Kind::waiting, RunFileState::Kind::running,
                                      RunFileState::Kind::completed}));
    }
}

// brew's output comes over piece by piece, then how it ended; stopping the job cancels the stream.
TEST(JobAdaptors, HomebrewOutputArrivesBeforeItsCompletion) {
    QObject context;
    BackgroundJobs jobs(&context);
    std::vector<QString> outputs;
    std::optional<HomebrewEventStream::Completion> completion;
    followHomebrewOperation(
        jobs,
        std::make_unique<HomebrewEventStream>(
            [](const HomebrewEventStream::Continuation& continuation, std::stop_token) {
                for (const char* piece : {"==> Fetching", " oxipng\n", "==> Pouring"})
                    continuation.yield({piece});
                continuation.finish({});
            }),
        [&](HomebrewEvent&& event) { outputs.push_back(event.output); },
        [&](HomebrewEventStream::Completion&& ended) { completion = ended; });
    ASSERT_EVENTUALLY(completion.has_value());
    EXPECT_EQ(outputs, (std::vector<QString>{"==> Fetching", " oxipng\n", "==> Pouring"}));
    EXPECT_TRUE(completion->has_value());

    std::optional<HomebrewEventStream::Completion> stopped;
    const JobHandle waiting = followHomebrewOperation(
        jobs,
        std::make_unique<HomebrewEventStream>([](const HomebrewEventStream::Continuation& continuation,
                                                 std::stop_token stop) {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
            continuation.finish(
                std::unexpected(HomebrewError(ProcessRunnerError{ProcessRunnerError::Kind::cancelled, {}})));
        }),
        [](HomebrewEvent&&) {}, [&](HomebrewEventStream::Completion&& ended) { stopped = ended; });
    waiting.requestStop();
    ASSERT_EVENTUALLY(stopped.has_value());
    ASSERT_FALSE(stopped->has_value());
    EXPECT_TRUE(stopped->error().is<ProcessRunnerError>());
}

} // namespace
} // namespace quorvelle
