#include "state/preview/PreviewState.h"

#include "StateTesting.h"
#include "core/plan/PipelineCompiler.h"
#include "core/steps/RenameParameters.h"
#include "state/ChangeTracker.h"
#include "state/files/FileProbes.h"
#include "support/Fixtures.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Counts the compilations through their signpost intervals, for the time the object lives.
class CompileCount {
public:
    CompileCount() {
        s_count = 0;
        QLoggingCategory::setFilterRules("com.harvik.Quorvelle.PipelineCompile.debug=true");
        m_previous = qInstallMessageHandler(&CompileCount::handle);
    }
    ~CompileCount() {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules({});
    }
    int value() const { return s_count; }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (QLatin1String(context.category) == QLatin1String("com.harvik.Quorvelle.PipelineCompile") &&
            message == "begin Compile")
            ++s_count;
    }
    static inline std::atomic<int> s_count = 0;
    QtMessageHandler m_previous = nullptr;
};

InputFile queuedImage(const fs::path& path) {
    InputFile file = InputFile::initFromURL(path);
    return withProbeOutcome(file, probeFile({file.id, file.sourceURL, file.fileKind}));
}

Pipeline prepending(const QString& text, bool enabled = true) {
    RenameParameters rename;
    rename.operation = RenameOperation::prepend;
    rename.prependText = text;
    return Pipeline{
        {{QUuid::createUuid(), "com.harvik.quorvelle.action.rename", enabled, 1, *rename.encodedData()}}};
}

std::optional<QString> firstOutputName(const PreviewState& preview) {
    return preview.plan().files.empty() ? std::nullopt : preview.plan().files[0].resolvedFileName;
}

// Ten edits made 10 ms apart lead to one compilation, of the last state, and one publication; the
// plan is stale while a request is pending and current once published.
TEST(PreviewState, QuickChangesMergeIntoOneCompilationOfTheLastState) {
    const std::vector<InputFile> files = {queuedImage(test::makeImage(test::makeTempFolder() / "photo.png"))};
    CompileCount compilations;
    StateTimings timings;
    timings.previewPause = 300ms; // the application's 150 ms, with room for a busy test machine
    PreviewState preview(timings);
    QSignalSpy planChanged(&preview, &PreviewState::planChanged);
    QSignalSpy computingChanged(&preview, &PreviewState::isComputingChanged);
    QSignalSpy published(&preview, &PreviewState::published);
    Pipeline last;
    for (int i = 0; i < 10; ++i) {
        last = prepending(QString("v%1-").arg(i));
        preview.requestRecompute(OutputPolicy{}, files, last);
        EXPECT_TRUE(preview.isComputing());
        EXPECT_TRUE(preview.isStale(last, files));
        QTest::qWait(10);
    }
    ASSERT_TRUE(published.wait(5000));
    EXPECT_EQ(compilations.value(), 1);
    EXPECT_EQ(planChanged.count(), 1);
    EXPECT_EQ(computingChanged.count(), 2);
    EXPECT_EQ(firstOutputName(preview), "v9-photo.png");
    EXPECT_EQ(preview.compiledPipeline(), last);
    EXPECT_EQ(preview.compiledFiles(), files);
    EXPECT_EQ(preview.generation(), 10u);
    EXPECT_FALSE(preview.isComputing());
    EXPECT_FALSE(preview.isStale(last, files));
    EXPECT_TRUE(preview.isStale(prepending("other-"), files));
    EXPECT_TRUE(preview.isStale(last, {}));

    // A plan equal to the one shown is published without telling the plan's observers, but what it was
    // compiled from is updated: here a switched-off step that changes no row.
    Pipeline withOffStep = last;
    withOffStep.actions.push_back(prepending("off-", false).actions[0]);
    preview.requestRecompute(OutputPolicy{}, files, withOffStep);
    ASSERT_TRUE(published.wait(5000));
    EXPECT_EQ(planChanged.count(), 1);
    EXPECT_EQ(computingChanged.count(), 4);
    EXPECT_EQ(preview.compiledPipeline(), withOffStep);

    // With no files the plan has no rows.
    preview.requestRecompute(OutputPolicy{}, {}, last);
    ASSERT_TRUE(published.wait(5000));
    EXPECT_TRUE(preview.plan().files.empty());
    EXPECT_EQ(planChanged.count(), 2);
}

// A request made while an older compilation is still running wins: the older result, however late,
// changes nothing.
TEST(PreviewState, ALateResultOfAnOlderRequestIsDropped) {
    std::mutex mutex;
    std::condition_variable changed;
    bool slowStarted = false;
    bool slowReleased = false;
    std::atomic<int> slowFinished = 0;
    // The compilation of "slow-" has begun and ignores the stop, as a long compile between two files.
    const auto compile = [&](const OutputPolicy& policy, const std::vector<InputFile>& files,
                             const Pipeline& pipeline, std::stop_token) -> std::optional<ExecutionPlan> {
        if (pipeline.actions[0].parameterData.contains("slow-")) {
            std::unique_lock lock(mutex);
            slowStarted = true;
            changed.notify_all();
            changed.wait(lock, [&] { return slowReleased; });
            ++slowFinished;
        }
        return PipelineCompiler(policy).compile(files, pipeline);
    };
    const std::vector<InputFile> files = {queuedImage(test::makeImage(test::makeTempFolder() / "photo.png"))};
    StateTimings timings;
    timings.previewPause = 1ms;
    PreviewState preview(timings, compile);
    QSignalSpy planChanged(&preview, &PreviewState::planChanged);
    QSignalSpy published(&preview, &PreviewState::published);

    const Pipeline slow = prepending("slow-");
    const Pipeline fast = prepending("fast-");
    preview.requestRecompute(OutputPolicy{}, files, slow);
    ASSERT_EVENTUALLY([&] {
        const std::lock_guard lock(mutex);
        return slowStarted;
    }());
    preview.requestRecompute(OutputPolicy{}, files, fast);
    ASSERT_TRUE(published.wait(5000));
    EXPECT_EQ(firstOutputName(preview), "fast-photo.png");
    {
        const std::lock_guard lock(mutex);
        slowReleased = true;
        changed.notify_all();
    }
    ASSERT_EVENTUALLY(slowFinished == 1);
    QTest::qWait(20); // a window for the dropped result to show, were it delivered
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(planChanged.count(), 1);
    EXPECT_EQ(firstOutputName(preview), "fast-photo.png");
    EXPECT_EQ(preview.compiledPipeline(), fast);
}

// Several changes in one turn of the event loop give one reaction; the tracker re-arms after it.
TEST(ChangeTracker, ReactsOncePerTurnAndRearms) {
    int reactions = 0;
    QObject sender;
    ChangeTracker tracker([&] { ++reactions; });
    tracker.watch(&sender, &QObject::objectNameChanged);
    sender.setObjectName("a");
    sender.setObjectName("b");
    tracker.changed();
    EXPECT_EQ(reactions, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(reactions, 1);
    sender.setObjectName("c");
    QCoreApplication::processEvents();
    EXPECT_EQ(reactions, 2);
}

} // namespace
} // namespace quorvelle
