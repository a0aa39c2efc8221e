// The state layer on the GUI thread: queueing a folder of 10,000 small images with a rename step until
// the preview plan of all of them is published (with the longest stall of a 5 ms GUI timer, the
// number of compilations and the memory per queued file), and applying a run's events.
#include "core/probes/VipsRuntime.h"
#include "core/services/UserDefaults.h"
#include "core/steps/RenameParameters.h"
#include "state/ChangeTracker.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vips/vips.h>

namespace {

using namespace quorvelle;
namespace fs = std::filesystem;

constexpr int queuedImageCount = 10'000;
constexpr int runFileCount = 2'000;

// Atomic because Qt calls the message handler on whichever thread logs.
std::atomic<int> compilations = 0;

// Counts compilations by their "begin Compile" message and swallows everything else in that
// category, so the log of a compile does not reach the terminal.
void countCompilations(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String("com.harvik.Quorvelle.PipelineCompile")) {
        if (message == "begin Compile")
            ++compilations;
        return;
    }
    if (type >= QtWarningMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

// The first two fields of statm are total and resident size in pages, hence the multiplication by
// the page size. If the file cannot be read, the result is 0.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// One 16×12 PNG written through libvips, copied under distinct names.
const fs::path& imageFolder() {
    // Declared before the folder because the folder's initialiser uses it; both last until exit,
    // so the images are made once.
    static QTemporaryDir root;
    static const fs::path folder = [] {
        const fs::path path = root.path().toStdString() + "/images";
        fs::create_directories(path);
        ensureVipsStarted();
        VipsImage* image = nullptr;
        VipsImage* eight = nullptr;
        const fs::path first = path / "image-00000.png";
        // vips_xyz stores each pixel's coordinates, at most 15 and 11 here, so the cast to 8 bits
        // loses nothing. The calls return nonzero on failure, and the final nullptr ends their
        // option lists.
        if (vips_xyz(&image, 16, 12, nullptr) != 0 || vips_cast_uchar(image, &eight, nullptr) != 0 ||
            vips_pngsave(eight, first.c_str(), nullptr) != 0)
            std::abort();
        g_object_unref(eight);
        g_object_unref(image);
        // Starts at 1 because image 0 is the one just written; the last copy is image-09999.
        for (int i = 1; i < queuedImageCount; ++i)
            fs::copy_file(first, path / QString("image-%1.png").arg(i, 5, 10, QChar('0')).toStdString());
        return path;
    }();
    return folder;
}

Pipeline renameStep() {
    RenameParameters rename;
    rename.operation = RenameOperation::prepend;
    rename.prependText = "web-";
    return Pipeline{
        {{QUuid::createUuid(), "com.harvik.quorvelle.action.rename", true, 1, *rename.encodedData()}}};
}

void queueAFolderUntilItsPreviewIsPublished(benchmark::State& state) {
    const fs::path& folder = imageFolder();
    QTemporaryDir settings;
    double worstGapMs = 0;
    double worstGapAfterIngestMs = 0;
    double bytesPerFile = 0;
    int compilationsPerIngest = 0;
    double ingestMs = 0; // until the last file is queued and probed
    for (auto _ : state) {
        const double residentBefore = residentBytes();
        auto defaults = std::make_shared<UserDefaults>(settings.path() + "/defaults.json");
        FileQueueState queue;
        PipelineState steps(defaults);
        steps.setPipeline(renameStep());
        PreviewState preview;
        // The lambdas hold references to the queue, the steps and the preview, so the tracker is
        // declared after them and destroyed before them.
        ChangeTracker previewInputs([&] {
            preview.requestRecompute([&] {
                return PreviewState::Inputs{OutputPolicy{}, queue.sharedFiles(), steps.pipeline()};
            });
        });
        previewInputs.watch(&queue, &FileQueueState::filesChanged);
        previewInputs.watch(&steps, &PipelineState::pipelineChanged);

        QElapsedTimer clock;
        QEventLoop loop;
        double ingestSeconds = 0;
        // Besides recording the time, a nonzero ingestSeconds tells the ticker below that
        // ingestion is over.
        QObject::connect(&queue, &FileQueueState::activeIngestCountChanged, [&] {
            if (queue.activeIngestCount() == 0)
                ingestSeconds = clock.nsecsElapsed() / 1e9;
        });
        // Plans may be published while files are still arriving. The loop ends only when ingestion
        // is done, the plan covers all 10,000 files and no further computation is under way.
        QObject::connect(&preview, &PreviewState::published, [&] {
            if (queue.activeIngestCount() == 0 && preview.plan().files.size() == queuedImageCount &&
                !preview.isComputing())
                loop.quit();
        });
        QTimer ticker;
        // Qt's default coarse timers may stray from their interval by 5 percent, which would blur
        // the gaps.
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(5);
        QElapsedTimer sinceTick;
        double longestGap = 0;            // while the files are queued and probed
        double longestGapAfterIngest = 0; // while the plan is compiled and published
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            // A gap includes the timer's own 5 ms: an idle thread shows about 5, one blocked for
            // 40 ms at least 40. A gap that spans the end of ingestion counts towards the second
            // figure.
            double& longest = ingestSeconds == 0 ? longestGap : longestGapAfterIngest;
            longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });

        compilations = 0;
        clock.start();
        // Must be running before the first tick, which reads it.
        sinceTick.start();
        ticker.start();
        queue.ingest({folder});
        loop.exec();
        // Manual time leaves out building and destroying the state objects.
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        ticker.stop();

        worstGapMs = std::max(worstGapMs, longestGap);
        worstGapAfterIngestMs = std::max(worstGapAfterIngestMs, longestGapAfterIngest);
        // Adds up to a mean: with five iterations of 400 ms, each contributes 80.
        ingestMs += ingestSeconds * 1000 / static_cast<double>(state.max_iterations);
        compilationsPerIngest = std::max(compilationsPerIngest, compilations.load());
        // Taken from the first iteration that gives a nonzero difference, because later ones can
        // reuse memory the process already holds.
        if (bytesPerFile == 0)
            bytesPerFile = (residentBytes() - residentBefore) / queuedImageCount;
    }
    state.counters["longest_gui_gap_ms"] = worstGapMs;
    state.counters["longest_gui_gap_publishing_ms"] = worstGapAfterIngestMs;
    state.counters["compilations"] = compilationsPerIngest;
    state.counters["ingest_ms"] = ingestMs;
    state.counters["rss_bytes_per_file"] = bytesPerFile;
}
BENCHMARK(queueAFolderUntilItsPreviewIsPublished)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// 2,000 files through a per-file run that returns at once: the engine's events (waiting, running,
// progress, the final state and its log lines) applied on the GUI thread.
void applyARunsEvents(benchmark::State& state) {
    QTemporaryDir settings;
    const fs::path output = settings.path().toStdString() + "/out";
    fs::create_directories(output);
    ExecutionPlan plan;
    for (int i = 0; i < runFileCount; ++i) {
        PlannedFile file;
        file.input.id = QUuid::createUuid();
        file.input.displayName = QString("f%1.png").arg(i);
        file.resolvedFileName = file.input.displayName;
        file.destinationFolder = output;
        plan.files.push_back(std::move(file));
    }
    const auto processFile = [](const PlannedFile& file, ExecutionEngine::FileStats&,
                                const ExecutionEventHandler& handler, const ExecutionEngine&,
                                std::stop_token) {
        handler(ExecutionEvent::fileStateChanged(file.id(), RunFileState::preparing()));
        handler(ExecutionEvent::fileStateChanged(file.id(), RunFileState::running()));
        handler(ExecutionEvent::fileProgress(file.id(), 0.5));
        handler(ExecutionEvent::fileStateChanged(file.id(), RunFileState::validating()));
        return RunFileState::completed(100, "/out/x");
    };
    auto defaults = std::make_shared<UserDefaults>(settings.path() + "/defaults.json");
    RunState run(defaults, nullptr, {}, processFile);
    double applied = 0;
    double eventsPerSecond = 0;
    for (auto _ : state) {
        QEventLoop loop;
        // Connected before the start so that the end of the run cannot be missed. It is
        // disconnected below because the run outlives this iteration's loop, which the lambda
        // refers to.
        const auto finished = QObject::connect(&run, &RunState::phaseChanged, [&] {
            if (run.phase().is(RunState::Phase::Kind::finished))
                loop.quit();
        });
        QElapsedTimer clock;
        clock.start();
        run.start(plan, {}, {}, 4);
        loop.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        QObject::disconnect(finished);
        // Per file: waiting, preparing, running, progress, validating and completed; then the log lines.
        applied = runFileCount * 6.0 + static_cast<double>(run.log().size());
        // Both figures are overwritten on each pass, so the counters show the last one. 2,000
        // files make 12,000 events before the log lines are added.
        eventsPerSecond = applied / seconds;
        if (run.phase().summary.completed != runFileCount)
            state.SkipWithError("not every file completed");
    }
    state.counters["events"] = applied;
    state.counters["events_per_second"] = eventsPerSecond;
}
BENCHMARK(applyARunsEvents)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The compile category needs its debug output on, since the handler counts compilations from
    // those messages; with it off the count would stay 0.
    QLoggingCategory::setFilterRules("com.harvik.Quorvelle.*.info=false\n"
                                     "com.harvik.Quorvelle.PipelineCompile.debug=true");
    qInstallMessageHandler(countCompilations);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
