// The file list on the GUI thread: publishing a plan of 10,000 files into the table and painting its
// first screen (into an empty table, and again with every row changed), and a run of 2,000 files whose
// state and progress events reach the table, per event and per painted frame, applied directly and
// through the engine's workers.
#include "BenchImages.h"
#include "core/plan/PipelineCompiler.h"
#include "core/services/UserDefaults.h"
#include "core/steps/RenameParameters.h"
#include "execution/process/ProcessRunner.h"
#include "state/files/FileQueueState.h"
#include "state/focus/StepFocusState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/UiServices.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/workbench/FileListTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <thread>
#include <time.h>

namespace {

using namespace quorvelle;
namespace fs = std::filesystem;

constexpr int planFileCount = 10'000;
constexpr int runFileCount = 2'000;
constexpr int progressEventsPerFile = 10;

// The images the plan is made over.
const fs::path& imageFolder() {
    static QTemporaryDir root;
    static const fs::path folder = [] {
        const fs::path path = root.path().toStdString() + "/images";
        bench::writeImageCopies(path, planFileCount);
        return path;
    }();
    return folder;
}

Pipeline prepending(const QString& text) {
    RenameParameters rename;
    rename.operation = RenameOperation::prepend;
    rename.prependText = text;
    return Pipeline{
        {{QUuid::createUuid(), "com.harvik.quorvelle.action.rename", true, 1, *rename.encodedData()}}};
}

// The file list's state objects, a table over them in a window-sized view, and plans the preview
// publishes on request: none, or one of two that name every output differently.
struct Workbench {
    Workbench() {
        QEventLoop loop;
        QObject::connect(&queue, &FileQueueState::activeIngestCountChanged, [&] {
            if (queue.activeIngestCount() == 0)
                loop.quit();
        });
        queue.ingest({imageFolder()});
        loop.exec();
        const PipelineCompiler compiler{OutputPolicy{}};
        plans[1] = compiler.compile(queue.files(), prepending("a-"));
        plans[2] = compiler.compile(queue.files(), prepending("b-"));
    }

    // Publishes plan `which` and returns the GUI-thread time from its publication to the painted screen.
    double publish(int which) {
        chosen = which;
        QEventLoop loop;
        QElapsedTimer clock;
        double seconds = 0;
        // Connected before the table's model and after it, so the two bracket everything the
        // publication makes the table do, the paint of the first screen included.
        const auto start = QObject::connect(&preview, &PreviewState::planChanged, [&] { clock.start(); });
        table();
        const auto end = QObject::connect(&preview, &PreviewState::planChanged, [&] {
            table().viewport()->repaint();
            seconds = clock.nsecsElapsed() / 1e9;
        });
        // After every publication, also of a plan equal to the one shown (which changes nothing).
        const auto published = QObject::connect(&preview, &PreviewState::published, &loop, &QEventLoop::quit);
        preview.requestRecompute(OutputPolicy{}, queue.files(), Pipeline{});
        loop.exec();
        QObject::disconnect(start);
        QObject::disconnect(end);
        QObject::disconnect(published);
        return seconds;
    }

    ui::FileListTable& table() {
        if (!m_table) {
            m_table = std::make_unique<ui::FileListTable>(
                ui::FileListTable::Sources{{queue, preview, run, pipeline, focus, services.services().clock},
                                           settings,
                                           [] { return false; },
                                           [] { return false; }},
                services.services(), windows);
            m_table->resize(840, 600);
            m_table->show();
        }
        return *m_table;
    }

    QTemporaryDir settingsFolder;
    std::shared_ptr<UserDefaults> defaults =
        std::make_shared<UserDefaults>(settingsFolder.path() + "/defaults.json");
    std::array<ExecutionPlan, 3> plans;
    std::atomic<int> chosen = 0;
    FileQueueState queue;
    PipelineState pipeline{defaults};
    PreviewState preview{
        StateTimings{std::chrono::milliseconds(0)},
        [this](const OutputPolicy&, const std::vector<InputFile>&, const Pipeline&, std::stop_token) {
            return std::optional<ExecutionPlan>(plans[static_cast<std::size_t>(chosen.load())]);
        }};
    // Either a file that stays under way until Stop, or (while `reports` is set) one that reports it
    // is running, its progress ten times and its result, as fast as the engine's workers can.
    std::atomic<bool> reports = false;
    ExecutionEngine::FileProcessor processFile = [this](const PlannedFile& file, ExecutionEngine::FileStats&,
                                                        const ExecutionEventHandler& handler,
                                                        const ExecutionEngine&, std::stop_token stop) {
        if (reports) {
            handler(ExecutionEvent::fileStateChanged(file.id(), RunFileState::running()));
            for (int i = 1; i <= progressEventsPerFile; ++i)
                handler(ExecutionEvent::fileProgress(file.id(), i / double(progressEventsPerFile + 1)));
            return RunFileState::completed(10, QStringLiteral("/out/x.png"));
        }
        while (!stop.stop_requested())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return RunFileState::cancelled();
    };
    RunState run{defaults, std::make_shared<ProcessRunner>(), {}, processFile};
    StepFocusState focus;
    AppSettings settings{defaults};
    ui::SystemUiServices services;
    ui::WindowRegistry windows;

private:
    std::unique_ptr<ui::FileListTable> m_table;
};

// Made in main, after the application object and gone before it.
Workbench* madeWorkbench = nullptr;

Workbench& workbench() {
    return *madeWorkbench;
}

void publishAPlanIntoAnEmptyTable(benchmark::State& state) {
    Workbench& bench = workbench();
    for (auto _ : state) {
        bench.publish(0);
        state.SetIterationTime(bench.publish(1));
        if (bench.table().model()->rowCount() != planFileCount)
            state.SkipWithError("the rows did not arrive");
    }
}
BENCHMARK(publishAPlanIntoAnEmptyTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void publishAPlanThatChangesEveryRow(benchmark::State& state) {
    Workbench& bench = workbench();
    bench.publish(1);
    int next = 2;
    for (auto _ : state) {
        state.SetIterationTime(bench.publish(next));
        next = next == 1 ? 2 : 1;
    }
}
BENCHMARK(publishAPlanThatChangesEveryRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A run of 2,000 files under way (its frozen plan in the table): each file's running state, ten
// progress events and its completion, applied on the GUI thread as the run state receives them, with
// a painted frame after every 120 events; and what the bottom bar reads of the run's progress, which it
// does once per turn of the event loop however many events the turn brought.
void applyARunsEventsToTheTable(benchmark::State& state) {
    Workbench& bench = workbench();
    bench.publish(0);
    ExecutionPlan plan = bench.plans[1];
    plan.files.resize(runFileCount);
    double eventSeconds = 0;
    double paintSeconds = 0;
    double barSeconds = 0; // the bottom bar's progress read, once per turn of the event loop
    int events = 0;
    int frames = 0;
    for (auto _ : state) {
        bench.run.start(plan, {}, {}, 1);
        QEventLoop started;
        while (bench.run.fileStates().size() < static_cast<qsizetype>(runFileCount))
            started.processEvents(QEventLoop::AllEvents, 10);
        bench.table();
        QElapsedTimer clock;
        const auto paint = [&] {
            QElapsedTimer frame;
            frame.start();
            bench.table().viewport()->repaint();
            paintSeconds += frame.nsecsElapsed() / 1e9;
            ++frames;
        };
        for (const PlannedFile& file : plan.files) {
            const QUuid id = file.id();
            clock.start();
            bench.run.apply(ExecutionEvent::fileStateChanged(id, RunFileState::running()));
            for (int i = 1; i <= progressEventsPerFile; ++i)
                bench.run.apply(ExecutionEvent::fileProgress(id, i / double(progressEventsPerFile + 1)));
            bench.run.apply(ExecutionEvent::fileStateChanged(id, RunFileState::completed(10, "/out/x.png")));
            eventSeconds += clock.nsecsElapsed() / 1e9;
            events += progressEventsPerFile + 2;
            QElapsedTimer bar;
            bar.start();
            benchmark::DoNotOptimize(bench.run.progressUnits());
            benchmark::DoNotOptimize(bench.run.finishedFileCount());
            barSeconds += bar.nsecsElapsed() / 1e9;
            if (events % 120 == 0)
                paint();
        }
        state.SetIterationTime(eventSeconds);
        bench.run.cancel();
        QEventLoop finished;
        while (!bench.run.phase().is(RunState::Phase::Kind::finished))
            finished.processEvents(QEventLoop::AllEvents, 10);
        bench.run.reset();
    }
    state.counters["us_per_event"] = eventSeconds * 1e6 / events;
    state.counters["ms_per_frame"] = paintSeconds * 1e3 / frames;
    state.counters["us_per_bar_refresh"] = barSeconds * 1e6 / (events / (progressEventsPerFile + 2));
}
BENCHMARK(applyARunsEventsToTheTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The CPU time the calling thread has used.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Counts the file list's painted frames.
struct PaintCounter final : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++frames;
        return false;
    }
    int frames = 0;
};

// The same run of 2,000 files, now through the engine on its workers (four files at once): every
// event crosses to the GUI thread as the real run's do, reaches the run state and the table, and the
// table paints as often as the event loop lets it. The figure is the GUI thread's CPU time from the
// start of the run to its end, per event that reached the table (its paints included).
void runTheEngineIntoTheTable(benchmark::State& state) {
    Workbench& bench = workbench();
    bench.publish(0);
    ExecutionPlan plan = bench.plans[1];
    plan.files.resize(runFileCount);
    bench.table();
    PaintCounter painted;
    bench.table().viewport()->installEventFilter(&painted);
    long events = 0;
    const auto states =
        QObject::connect(&bench.run, &RunState::fileRunStateChanged, [&](const QUuid&) { ++events; });
    const auto progress =
        QObject::connect(&bench.run, &RunState::fileRunProgressChanged, [&](const QUuid&) { ++events; });
    bench.reports = true;
    double guiSeconds = 0;
    for (auto _ : state) {
        QEventLoop loop;
        const auto finished = QObject::connect(&bench.run, &RunState::phaseChanged, &loop, [&] {
            if (bench.run.phase().is(RunState::Phase::Kind::finished))
                loop.quit();
        });
        const double before = threadSeconds();
        bench.run.start(plan, {}, {}, 4);
        loop.exec();
        const double seconds = threadSeconds() - before;
        guiSeconds += seconds;
        state.SetIterationTime(seconds);
        QObject::disconnect(finished);
        if (bench.run.finishedFileCount() != runFileCount)
            state.SkipWithError("the run did not finish every file");
        bench.run.reset();
    }
    bench.reports = false;
    QObject::disconnect(states);
    QObject::disconnect(progress);
    bench.table().viewport()->removeEventFilter(&painted);
    state.counters["events"] = static_cast<double>(events) / static_cast<double>(state.iterations());
    state.counters["frames"] = static_cast<double>(painted.frames) / static_cast<double>(state.iterations());
    state.counters["us_per_event"] = guiSeconds * 1e6 / static_cast<double>(events);
}
BENCHMARK(runTheEngineIntoTheTable)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules("com.harvik.Quorvelle.*.info=false");
    benchmark::Initialize(&argc, argv);
    auto bench = std::make_unique<Workbench>();
    madeWorkbench = bench.get();
    benchmark::RunSpecifiedBenchmarks();
    madeWorkbench = nullptr;
    bench.reset();
    benchmark::Shutdown();
    return 0;
}
