// The main window over the real application state, offscreen, as a photographer meets it on a large
// folder: from making the state and the window until a folder of 10,000 or 50,000 small PNGs is listed
// and planned (with no step, the first-launch state with its Recipe suggestions, and with one step),
// each in a program just started; then, over 50,000 files listed with one step, Select All, removing
// 10,000 selected files and Clear, and the first tool start of a Run, each pressed as keys in the
// window. Every figure is printed beside its goal: the time, the longest the GUI thread went without
// turning its event loop and the peak resident memory.
#include "BenchImages.h"
#include "core/services/UserDefaults.h"
#include "execution/process/ProcessRunner.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/UiServices.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/menus/AppCommands.h"
#include "ui/workbench/FileListTable.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>

namespace {

using namespace quorvelle;
namespace fs = std::filesystem;

constexpr int smallFolder = 10'000;
constexpr int largeFolder = 50'000;
constexpr int removedFiles = 10'000;
constexpr double listingGoalSeconds[] = {2, 10}; // 10,000 and 50,000 files
constexpr double gapGoalMs = 50;
constexpr double memoryGoalMB = 250;
constexpr double actionGoalSeconds = 1;
constexpr double givingUpSeconds = 300;

// The first `count` images of one folder of 50,000.
fs::path imageFolder(int count) {
    static QTemporaryDir root;
    const fs::path path = root.path().toStdString() + "/images-" + std::to_string(count);
    if (fs::exists(path))
        return path;
    bench::writeImageCopies(path, count);
    return path;
}

// The resident memory's high-water mark since the last reset, in MB.
double peakResidentMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:"))
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

void resetPeakResident() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The real runner, noting when the first process after `armed` starts.
class WatchedRunner final : public ProcessRunning {
public:
    std::expected<ProcessResult, ProcessRunnerError>
    run(const ToolInvocation& invocation, std::stop_token stop, OutputHandler handler = {}) override {
        if (armed && !started.exchange(true))
            firstStart.store(clock.nsecsElapsed());
        return m_runner.run(invocation, stop, std::move(handler));
    }

    std::atomic<bool> armed = false;
    std::atomic<bool> started = false;
    std::atomic<qint64> firstStart = 0;
    QElapsedTimer clock;

private:
    ProcessRunner m_runner;
};

// The longest time between two turns of the GUI thread's event loop while it runs, seen by a 5 ms
// timer.
struct GapWatch {
    GapWatch() {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            longestMs = std::max(longestMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        sinceTick.start();
        ticker.start();
    }
    QTimer ticker;
    QElapsedTimer sinceTick;
    double longestMs = 0;
};

// Turns the event loop until `done` holds; false when it has not within the time allowed.
bool turnUntil(const std::function<bool()>& done, double seconds = givingUpSeconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    QCoreApplication::processEvents();
    return true;
}

// The application as the program makes it, over a store, Recipe folder and work folder of its own,
// with the tools of this system, and its main window at its default size.
struct Program {
    explicit Program(bool oneStep) {
        runner->clock.start();
        AppStateEnvironment environment;
        environment.defaults = std::make_shared<UserDefaults>(folder.path() + "/defaults.json");
        environment.recipeFolder = folder.path().toStdString() + "/Recipes";
        environment.temporaryFolder = folder.path().toStdString();
        environment.systemToolSearch = SystemToolSearch::standard();
        environment.runner = runner;
        state = std::make_unique<AppState>(std::move(environment));
        state->onboarding().setPresented(false);
        if (oneStep)
            state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.resize-image"));
        window = std::make_unique<ui::MainWindowView>(*state, services.services(), windows, mainWindows);
        window->show();
        window->activateWindow();
        QCoreApplication::processEvents();
    }

    ui::FileListTable& table() const { return *window->findChild<ui::FileListTable*>(); }
    int rows() const { return table().model()->rowCount(); }
    bool settled(std::size_t files) const {
        return state->fileQueue().activeIngestCount() == 0 && state->fileQueue().files().size() == files &&
               !state->previewState().isStale(state->pipelineState().pipeline(),
                                              state->fileQueue().files()) &&
               rows() == static_cast<int>(files);
    }
    void press(QKeyCombination keys, QWidget* target = nullptr) {
        QTest::keyClick(target ? target : window.get(), keys.key(), keys.keyboardModifiers());
    }

    QTemporaryDir folder;
    std::shared_ptr<WatchedRunner> runner = std::make_shared<WatchedRunner>();
    ui::SystemUiServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ui::MainWindowView> window;
};

void report(benchmark::State& state, double seconds, double goalSeconds, double gapMs) {
    state.SetIterationTime(seconds);
    state.counters["seconds"] = seconds;
    state.counters["goal_s"] = goalSeconds;
    state.counters["longest_gap_ms"] = gapMs;
    state.counters["goal_gap_ms"] = gapGoalMs;
}

struct ListingFigures {
    double seconds = 0;
    double longestGapMs = 0;
    double peakMB = 0;
    bool listed = false;
};

// From making the program until the folder is listed and planned.
std::unique_ptr<Program> listFolder(const fs::path& folder, int count, bool oneStep,
                                    ListingFigures& figures) {
    resetPeakResident();
    QElapsedTimer clock;
    clock.start();
    auto program = std::make_unique<Program>(oneStep);
    // The gaps while listing: from the drop on, the window made and shown.
    GapWatch gaps;
    program->state->openURLs({QString::fromStdString(folder.string())});
    figures.listed = turnUntil([&] { return program->settled(static_cast<std::size_t>(count)); });
    figures.seconds = clock.nsecsElapsed() / 1e9;
    figures.longestGapMs = gaps.longestMs;
    figures.peakMB = peakResidentMB();
    return program;
}

constexpr auto listingArgument = "--list-from-launch";

// A listing in a process of its own, this program started again to list only: a person lists a
// folder in a program just launched, and what glibc keeps of an earlier case's freed memory (in
// pages that its few long-lived allocations pin) would count towards a later case's peak.
void listFromLaunch(benchmark::State& state, int count, bool oneStep) {
    const fs::path folder = imageFolder(count);
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(listingArgument), QString::fromStdString(folder.string()),
                     QString::number(count), QString::number(oneStep ? 1 : 0)});
        ListingFigures figures;
        if (child.waitForFinished(static_cast<int>(givingUpSeconds * 1000) + 30'000)) {
            const QStringList fields = QString::fromLatin1(child.readAllStandardOutput()).split(u' ');
            if (fields.size() == 4) {
                figures = {fields[0].toDouble(), fields[1].toDouble(), fields[2].toDouble(),
                           fields[3].trimmed() == u"1"};
            }
        } else {
            child.kill();
            child.waitForFinished();
        }
        report(state, figures.seconds, listingGoalSeconds[count == largeFolder ? 1 : 0],
               figures.longestGapMs);
        state.counters["peak_MB"] = figures.peakMB;
        state.counters["goal_MB"] = memoryGoalMB;
        if (!figures.listed)
            state.SkipWithError("the folder was not listed in time");
    }
}

// The child's side: one listing, its figures printed on one line.
int listOnly(const fs::path& folder, int count, bool oneStep) {
    ListingFigures figures;
    listFolder(folder, count, oneStep, figures);
    std::printf("%f %f %f %d\n", figures.seconds, figures.longestGapMs, figures.peakMB,
                figures.listed ? 1 : 0);
    return figures.listed ? 0 : 1;
}

void listTenThousandFilesWithNoStep(benchmark::State& state) {
    listFromLaunch(state, smallFolder, false);
}
BENCHMARK(listTenThousandFilesWithNoStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void listTenThousandFilesWithOneStep(benchmark::State& state) {
    listFromLaunch(state, smallFolder, true);
}
BENCHMARK(listTenThousandFilesWithOneStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void listFiftyThousandFilesWithNoStep(benchmark::State& state) {
    listFromLaunch(state, largeFolder, false);
}
BENCHMARK(listFiftyThousandFilesWithNoStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void listFiftyThousandFilesWithOneStep(benchmark::State& state) {
    listFromLaunch(state, largeFolder, true);
}
BENCHMARK(listFiftyThousandFilesWithOneStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The large folder listed in this process, once, for the actions after it.
std::unique_ptr<Program> listedLargeFolder;

Program* largeFolderProgram() {
    if (!listedLargeFolder) {
        ListingFigures figures;
        listedLargeFolder = listFolder(imageFolder(largeFolder), largeFolder, true, figures);
        if (!figures.listed)
            listedLargeFolder.reset();
    }
    return listedLargeFolder.get();
}

// One action on the listed folder: keys pressed in the window until `done` holds. The time is until
// then, or what `measured` says once it holds.
void timeAction(benchmark::State& state, const std::function<void(Program&)>& setUp,
                const std::function<void(Program&)>& act, const std::function<bool(Program&)>& done,
                const std::function<double(Program&)>& measured = {}) {
    Program* listed = largeFolderProgram();
    if (!listed)
        return state.SkipWithError("the folder was not listed");
    Program& program = *listed;
    for (auto _ : state) {
        setUp(program);
        QCoreApplication::processEvents();
        GapWatch gaps;
        QElapsedTimer clock;
        clock.start();
        act(program);
        const bool finished = turnUntil([&] { return done(program); }, 60);
        const double seconds = clock.nsecsElapsed() / 1e9;
        report(state, finished && measured ? measured(program) : seconds, actionGoalSeconds, gaps.longestMs);
        if (!finished)
            state.SkipWithError("the action did not finish");
    }
}

// Ctrl+R until the first tool process starts; then Stop, until the run has ended.
void firstToolStartOfARun(benchmark::State& state) {
    qint64 pressed = 0;
    timeAction(
        state,
        [](Program& program) {
            turnUntil([&] { return program.window->commands().action(QStringLiteral("run"))->isEnabled(); });
            program.runner->armed = true;
        },
        [&](Program& program) {
            pressed = program.runner->clock.nsecsElapsed();
            program.press(Qt::CTRL | Qt::Key_R);
        },
        [](Program& program) { return program.runner->started.load(); },
        [&](Program& program) { return (program.runner->firstStart - pressed) / 1e9; });
    if (listedLargeFolder) {
        Program& program = *listedLargeFolder;
        program.press(Qt::CTRL | Qt::Key_Period);
        turnUntil([&] { return program.state->runState().phase().is(RunState::Phase::Kind::finished); });
        program.state->runState().reset();
        turnUntil([&] { return program.settled(largeFolder); });
    }
}
BENCHMARK(firstToolStartOfARun)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void selectAll(benchmark::State& state) {
    timeAction(
        state, [](Program& program) { program.table().setFocus(); },
        [](Program& program) { program.press(Qt::CTRL | Qt::Key_A, &program.table()); },
        [](Program& program) { return program.state->fileQueue().selection().size() == largeFolder; });
}
BENCHMARK(selectAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The first 10,000 rows selected (as a shift-click would), then Delete in the list.
void removeTenThousandSelectedFiles(benchmark::State& state) {
    timeAction(
        state,
        [](Program& program) {
            ui::FileListTable& table = program.table();
            table.setFocus();
            table.selectionModel()->select(
                QItemSelection(table.model()->index(0, 0), table.model()->index(removedFiles - 1, 0)),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        },
        [](Program& program) { program.press(Qt::Key_Delete, &program.table()); },
        [](Program& program) { return program.rows() == largeFolder - removedFiles; });
}
BENCHMARK(removeTenThousandSelectedFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void clearAll(benchmark::State& state) {
    timeAction(
        state, [](Program&) {},
        [](Program& program) { program.window->commands().action(QStringLiteral("clearAll"))->trigger(); },
        [](Program& program) { return program.rows() == 0 && program.state->fileQueue().files().empty(); });
    listedLargeFolder.reset();
}
BENCHMARK(clearAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QLoggingCategory::setFilterRules("com.harvik.Quorvelle.*.info=false");
    if (argc == 5 && std::string_view(argv[1]) == listingArgument)
        return listOnly(argv[2], std::atoi(argv[3]), std::string_view(argv[4]) == "1");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    listedLargeFolder.reset();
    benchmark::Shutdown();
    return 0;
}
