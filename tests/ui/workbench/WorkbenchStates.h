/*
 * Holds one set of real state objects for tests of the file list and connects them. A change to
 * the queue or the steps reaches the tracker, which resets a run that is not in progress and asks
 * for a new preview. That work ends later, so tests change something, call settle() and only then
 * read the results.
 */
#pragma once

#include "core/services/UserDefaults.h"
#include "execution/process/ProcessRunner.h"
#include "state/ChangeTracker.h"
#include "state/files/FileQueueState.h"
#include "state/focus/StepFocusState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "support/Fixtures.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"
#include "ui/kit/Clock.h"
#include "ui/workbench/FileListModel.h"

#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace quorvelle::test {

// The state objects the file list reads, wired as the application wires them: queue or step changes
// ask for a new preview (and forget a finished run's results), with short delays.
struct WorkbenchStates {
    static StateTimings quick() {
        using namespace std::chrono_literals;
        StateTimings timings;
        timings.previewPause = 1ms;
        timings.hoverGrace = 1ms;
        timings.runTick = 20ms;
        return timings;
    }

    explicit WorkbenchStates(ExecutionEngine::FileProcessor processFile = {})
        : run(defaults, std::make_shared<ProcessRunner>(), quick(), std::move(processFile)) {
        // Asks for the phase at each call, so the queue and the steps lock and unlock as the run
        // starts and ends.
        const auto locked = [this] { return run.phase().is(RunState::Phase::Kind::running); };
        queue.setLockTest(locked);
        pipeline.setLockTest(locked);
        previewInputs.watch(&queue, &FileQueueState::filesChanged);
        previewInputs.watch(&pipeline, &PipelineState::pipelineChanged);
    }

    ui::FileListModel::Sources sources() { return {queue, preview, run, pipeline, focus, clock}; }

    // Queues the paths and waits for their plan.
    void add(std::vector<std::filesystem::path> paths) {
        queue.ingest(std::move(paths));
        settle();
    }
    void settle() {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // The staleness check also covers the time after a change when no computation has
                // begun yet.
                return queue.activeIngestCount() == 0 && !preview.isComputing() &&
                       !preview.isStale(pipeline.pipeline(), queue.files());
            },
            10000));
    }
    // Gives the first file with that name, or a null id if there is none.
    QUuid idOf(const QString& name) const {
        for (const InputFile& file : queue.files())
            if (file.displayName == name)
                return file.id;
        return {};
    }

    // Comes first because the pipeline and the run are built from it, and members are initialised
    // in the order declared.
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(toQString(makeTempFolder() / "defaults.json"));
    FileQueueState queue;
    PipelineState pipeline{defaults};
    PreviewState preview{quick()};
    RunState run;
    StepFocusState focus{quick()};
    ui::SystemClock clock;
    // Its callback uses the run, preview, queue and pipeline, so it stays last, to be destroyed
    // before them.
    ChangeTracker previewInputs{[this] {
        // A run in progress is left alone; otherwise its results no longer match the changed
        // inputs.
        if (!run.phase().is(RunState::Phase::Kind::running))
            run.reset();
        preview.requestRecompute(OutputPolicy{}, queue.files(), pipeline.pipeline());
    }};
};

// A folder of small real images, named as given.
inline std::filesystem::path imageFolder(const QStringList& names) {
    const std::filesystem::path folder = makeTempFolder() / "images";
    std::filesystem::create_directories(folder);
    for (const QString& name : names)
        makeImage(folder / name.toStdString(), 64, 48);
    return folder;
}

} // namespace quorvelle::test
