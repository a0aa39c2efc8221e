#include "MainWindowOverBrew.h"
#include "core/services/UserDefaults.h"
#include "core/steps/ConvertVideoParameters.h"
#include "state/files/FileQueueState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "support/Fixtures.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/tools/ToolRow.h"

#include <QJsonArray>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

#define ASSERT_SOON(condition)                                                                               \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition
#define EXPECT_SOON(condition)                                                                               \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition

// A convert-video step that encodes slowly enough for a run to be caught under way.
ActionInstance convertVideoStep() {
    ConvertVideoParameters parameters;
    parameters.preset = VideoPreset::smallerMP4;
    parameters.keepAudio = false;
    return {QUuid::createUuid(), QStringLiteral("com.harvik.quorvelle.action.convert-video"), true, 1,
            parameters.encodedData().value()};
}

// The main window over the stand-in Homebrew with the given formulae, one file at a time.
class MainWindowQuitTest : public test::MainWindowOverBrew {
protected:
    void launch(const QStringList& formulae) {
        open(formulae);
        state->settings().setReduceEnergyUse(true);
        QObject::connect(state.get(), &AppState::readyToQuit, [this] { ++quits; });
    }

    void queueClips(const std::vector<fs::path>& clips) {
        state->pipelineState().setPipeline({{convertVideoStep()}});
        QStringList paths;
        for (const fs::path& clip : clips)
            paths << test::toQString(clip);
        state->addFiles(paths);
        ASSERT_TRUE(test::waitForSettledPreview(*state));
    }

    // Run pressed with FFmpeg missing, and installing it confirmed: the stand-in holds the install.
    void startHeldInstallAndRun() {
        launch({});
        sandbox->setControl({{"hold", QJsonArray{"install"}}});
        queueClips({test::makeClip(folder / "clip.mkv", 0.5, true, false)});
        state->requestRun();
        ASSERT_TRUE(state->installFlow().request().has_value());
        state->installMissingToolsAndRun(*state->installFlow().request());
        ASSERT_SOON(state->toolState().isOperationActive());
    }

    QMessageBox* question() {
        return qobject_cast<QMessageBox*>(test::shownDialog(*window, QStringLiteral("quitConfirmation")));
    }
    QMessageBox* waitQuestion() {
        return qobject_cast<QMessageBox*>(test::shownDialog(*window, QStringLiteral("quitWaitQuestion")));
    }
    QPushButton* waitButton(const char* name) {
        return waitQuestion() ? waitQuestion()->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    }
    // A tool operation started from its Tool Setup row and confirmed; the sheet is then closed with
    // Done, and the operation goes on.
    void startFromToolSetup(ToolID tool, const char* buttonName, const char* confirmation) {
        state->setToolSetupPresented(true);
        QDialog* setup = nullptr;
        ASSERT_SOON(setup = test::shownDialog(*window, QStringLiteral("toolSetup")));
        auto* row = setup->findChild<ui::ToolRow*>(QStringLiteral("toolRow.") + toRaw(tool));
        ASSERT_NE(row, nullptr);
        auto* start = row->findChild<QPushButton*>(QLatin1String(buttonName));
        ASSERT_TRUE(start && start->isEnabled());
        setup->findChild<QScrollArea*>(QStringLiteral("toolSetupScroll"))->ensureWidgetVisible(start);
        QTest::mouseClick(start, Qt::LeftButton);
        QDialog* confirm = nullptr;
        ASSERT_SOON(confirm = test::shownDialog(*setup, QLatin1String(confirmation)));
        QTest::mouseClick(confirm->findChild<QPushButton*>(QStringLiteral("confirm")), Qt::LeftButton);
        ASSERT_SOON(state->toolState().isOperationActive());
        QTest::mouseClick(setup->findChild<QPushButton*>(QStringLiteral("done")), Qt::LeftButton);
        ASSERT_SOON(test::shownDialog(*window, QStringLiteral("toolSetup")) == nullptr);
    }
    bool brewEnded() const {
        for (const QJsonObject& run : sandbox->runs())
            if (test::processIsAlive(run.value("pid").toInt()))
                return false;
        const std::vector<int> children = sandbox->childProcesses();
        return std::none_of(children.begin(), children.end(), test::processIsAlive);
    }
    QPushButton* button(const char* name) {
        return question() ? question()->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
    }
    // Ctrl+Q in the main window, which has the keyboard again once an alert has gone.
    void pressQuit() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier);
    }
    int filesIn(RunFileState::Kind kind) const {
        const auto& states = state->runState().fileStates();
        return int(std::count_if(states.begin(), states.end(),
                                 [kind](const RunFileState& file) { return file.kind == kind; }));
    }
    bool running() const { return state->runState().phase().is(RunState::Phase::Kind::running); }

    int quits = 0;
};

TEST_F(MainWindowQuitTest, QuittingDuringARunAsksAndAConfirmedQuitStopsTheRunFirst) {
    QUORVELLE_REQUIRE_TOOL("ffmpeg");
    launch({"ffmpeg"});
    const fs::path longClip = test::makeLongClip(folder / "b-long.mkv");
    fs::copy_file(longClip, folder / "c-waiting.mkv");
    queueClips(
        {test::makeClip(folder / "a-short.mkv", 0.5, true, false), longClip, folder / "c-waiting.mkv"});
    state->requestRun();
    ASSERT_TRUE(running());
    ASSERT_SOON(filesIn(RunFileState::Kind::completed) == 1 && filesIn(RunFileState::Kind::running) == 1);

    // Ctrl+Q asks; Keep Running is the default and Escape keeps the run.
    pressQuit();
    ASSERT_SOON(question() != nullptr);
    EXPECT_EQ(question()->text(), "Stop the run and quit?");
    EXPECT_EQ(
        question()->informativeText(),
        "Files that are finished stay in the output folder. Files still being processed are not written.");
    ASSERT_NE(button("stopAndQuit"), nullptr);
    EXPECT_EQ(button("stopAndQuit")->text(), "Stop and Quit");
    EXPECT_EQ(button("keepRunning")->text(), "Keep Running");
    EXPECT_EQ(question()->defaultButton(), button("keepRunning"));
    QTest::keyClick(question(), Qt::Key_Escape);
    ASSERT_SOON(question() == nullptr);
    EXPECT_FALSE(state->isQuitConfirmationPresented());
    EXPECT_TRUE(running());
    EXPECT_TRUE(window->isVisible());

    // Closing the window asks the same; Stop and Quit stops the run the way Stop does, and the
    // program quits once it has finished.
    EXPECT_FALSE(window->close());
    ASSERT_SOON(question() != nullptr);
    QTest::mouseClick(button("stopAndQuit"), Qt::LeftButton);
    ASSERT_SOON(quits == 1);
    EXPECT_TRUE(state->runState().phase().is(RunState::Phase::Kind::finished));
    const RunSummary& summary = state->runState().phase().summary;
    EXPECT_EQ(summary.completed, 1);
    EXPECT_EQ(summary.cancelled, 2);
    EXPECT_TRUE(summary.wasCancelled);
    EXPECT_FALSE(defaults->boolValue(RunState::runInProgressKey).value_or(true))
        << "no interrupted-run notice at the next launch";
    // The finished file stays; the stopped one left nothing behind.
    std::vector<fs::path> outputs;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "Quorvelle Output"))
        outputs.push_back(entry.path().filename());
    EXPECT_EQ(outputs, std::vector<fs::path>{"a-short.mp4"});

    // With nothing under way, quitting asks nothing.
    QTest::qWait(50);
    EXPECT_EQ(quits, 1);
    pressQuit();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(question(), nullptr);
}

// The install under way is let finish: Homebrew is never cut off mid-install.
TEST_F(MainWindowQuitTest, QuittingDuringAnInstallLetsItFinishAndStartsNoRun) {
    QUORVELLE_REQUIRE_TOOL("ffmpeg");
    startHeldInstallAndRun();
    if (HasFatalFailure())
        return;

    EXPECT_FALSE(window->close());
    ASSERT_SOON(question() != nullptr);
    EXPECT_EQ(question()->text(), "Stop the install and quit?");
    EXPECT_EQ(question()->informativeText(), "Homebrew finishes the tool it is installing, then Quorvelle "
                                             "quits. No other tool is installed and the run won't start.");
    EXPECT_EQ(button("keepRunning")->text(), "Keep Installing");
    EXPECT_EQ(question()->defaultButton(), button("keepRunning"));
    QTest::mouseClick(button("stopAndQuit"), Qt::LeftButton);
    ASSERT_SOON(question() == nullptr);
    EXPECT_TRUE(state->installFlow().isStopping());

    // Asked again while it waits, the program neither asks nor quits.
    pressQuit();
    QTest::qWait(100);
    EXPECT_EQ(question(), nullptr);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(state->toolState().isOperationActive());

    sandbox->releaseHeld();
    ASSERT_SOON(quits == 1);
    EXPECT_TRUE(state->toolState().isInstalled(ToolID::ffmpeg));
    EXPECT_TRUE(state->runState().phase().is(RunState::Phase::Kind::idle));
    EXPECT_TRUE(window->close());
}

// Left open, the question outlives nothing: when the run ends on its own there is nothing left to stop,
// so the question goes and the program quits, as the close asked.
TEST_F(MainWindowQuitTest, AQuitQuestionLeftOpenIsWithdrawnAndTheProgramQuitsWhenTheRunEnds) {
    QUORVELLE_REQUIRE_TOOL("ffmpeg");
    launch({"ffmpeg"});
    queueClips({test::makeLongClip(folder / "clip.mkv", 8)});
    state->requestRun();
    ASSERT_TRUE(running());
    EXPECT_FALSE(window->close());
    ASSERT_SOON(question() != nullptr);
    ASSERT_TRUE(running()) << "the clip must still be converting while the question is up";
    EXPECT_EQ(quits, 0);

    ASSERT_SOON(quits == 1);
    EXPECT_EQ(question(), nullptr);
    EXPECT_FALSE(state->isQuitConfirmationPresented());
    const RunSummary& summary = state->runState().phase().summary;
    EXPECT_EQ(summary.completed, 1);
    EXPECT_FALSE(summary.wasCancelled);
}

// The same for an install that ends while its question is up: the program quits and the run it was to
// start does not.
TEST_F(MainWindowQuitTest, AQuitQuestionLeftOpenDuringAnInstallIsWithdrawnAndNoRunStarts) {
    QUORVELLE_REQUIRE_TOOL("ffmpeg");
    startHeldInstallAndRun();
    if (HasFatalFailure())
        return;
    pressQuit();
    ASSERT_SOON(question() != nullptr);

    sandbox->releaseHeld();
    ASSERT_SOON(quits == 1);
    EXPECT_EQ(question(), nullptr);
    EXPECT_TRUE(state->toolState().isInstalled(ToolID::ffmpeg));
    QTest::qWait(50);
    EXPECT_TRUE(state->runState().phase().is(RunState::Phase::Kind::idle));
}

// Each operation of Tool Setup, like the install before a run, is let finish: the quit asks first,
// then waits for Homebrew.
TEST_F(MainWindowQuitTest, QuittingDuringAToolSetupOperationAsksAndWaitsForHomebrew) {
    QUORVELLE_REQUIRE_TOOL("gifski");
    launch({"qpdf", "oxipng"});
    const struct {
        ToolID tool;
        const char* button;
        const char* confirmation;
        std::function<bool()> done;
    } cases[] = {
        {ToolID::gifski, "install", "installConfirmation",
         [&] { return state->toolState().isInstalled(ToolID::gifski); }},
        {ToolID::qpdf, "update", "updateConfirmation",
         [&] { return state->toolState().displayState(ToolID::qpdf) == ToolDisplayState::ready(); }},
        {ToolID::oxiPng, "remove", "removeConfirmation",
         [&] { return !state->toolState().isInstalled(ToolID::oxiPng); }},
    };
    sandbox->setControl({{"hold", QJsonArray{"install", "upgrade", "uninstall"}},
                         {"stable", QJsonObject{{"qpdf", "12.0.0"}}}});
    state->toolState().refresh();
    ASSERT_SOON(state->toolState().displayState(ToolID::qpdf) == ToolDisplayState::updateAvailable());
    for (const auto& row : cases) {
        SCOPED_TRACE(row.button);
        sandbox->holdAgain();
        const int quitsBefore = quits;
        startFromToolSetup(row.tool, row.button, row.confirmation);
        if (HasFatalFailure())
            return;

        pressQuit();
        ASSERT_SOON(question() != nullptr);
        EXPECT_EQ(question()->text(), "Quit when Homebrew has finished?");
        EXPECT_EQ(question()->informativeText(),
                  "Homebrew finishes the tool operation under way, then Quorvelle quits.");
        EXPECT_EQ(button("stopAndQuit")->text(), "Quit When Finished");
        EXPECT_EQ(button("keepRunning")->text(), "Don't Quit");
        EXPECT_EQ(question()->defaultButton(), button("keepRunning"));
        QTest::mouseClick(button("stopAndQuit"), Qt::LeftButton);
        ASSERT_SOON(question() == nullptr);
        QTest::qWait(100);
        EXPECT_EQ(quits, quitsBefore) << "Homebrew is still at work";
        EXPECT_TRUE(state->toolState().isOperationActive());

        sandbox->releaseHeld();
        ASSERT_SOON(quits == quitsBefore + 1);
        EXPECT_TRUE(row.done());
    }
}

// A brew that hangs (a child of its own running) never finishes: once it has printed nothing for a
// while the waiting question offers to end it, and ending it ends its children too.
TEST_F(MainWindowQuitTest, AQuitWaitingForAHomebrewThatHasFallenSilentCanEndIt) {
    QUORVELLE_REQUIRE_TOOL("gifski");
    timings.homebrewSilence = std::chrono::milliseconds(400);
    launch({});
    sandbox->setControl({{"hang", QJsonArray{"install"}}});
    startFromToolSetup(ToolID::gifski, "install", "installConfirmation");
    if (HasFatalFailure())
        return;
    ASSERT_SOON(!sandbox->childProcesses().empty());

    pressQuit();
    ASSERT_SOON(question() != nullptr);
    QTest::mouseClick(button("stopAndQuit"), Qt::LeftButton);
    ASSERT_SOON(waitQuestion() != nullptr);
    EXPECT_EQ(waitQuestion()->text(), "Waiting for Homebrew");
    EXPECT_EQ(waitQuestion()->informativeText(),
              "Homebrew has printed nothing for a while. It may be stuck installing gifski. Quorvelle can "
              "end it now, but the tool may be left half installed.");
    ASSERT_NE(waitButton("endHomebrew"), nullptr);
    EXPECT_EQ(waitButton("endHomebrew")->text(), "End Homebrew and Quit");
    EXPECT_EQ(waitQuestion()->defaultButton(), waitButton("keepWaiting"));

    // Keep Waiting goes on waiting; asked again, the quit says what it waits for.
    QTest::mouseClick(waitButton("keepWaiting"), Qt::LeftButton);
    ASSERT_SOON(waitQuestion() == nullptr);
    QTest::qWait(100);
    EXPECT_EQ(quits, 0);
    pressQuit();
    ASSERT_SOON(waitQuestion() != nullptr);
    QTest::mouseClick(waitButton("endHomebrew"), Qt::LeftButton);
    ASSERT_SOON(quits == 1);
    EXPECT_SOON(brewEnded());
    EXPECT_FALSE(state->toolState().isOperationActive());
}

// The install before a run, hung the same way: Stop and Quit, then the waiting question ends it.
TEST_F(MainWindowQuitTest, StopAndQuitDuringAnInstallThatHangsOffersToEndHomebrew) {
    QUORVELLE_REQUIRE_TOOL("ffmpeg");
    timings.homebrewSilence = std::chrono::milliseconds(400);
    launch({});
    sandbox->setControl({{"hang", QJsonArray{"install"}}});
    queueClips({test::makeClip(folder / "clip.mkv", 0.5, true, false)});
    state->requestRun();
    ASSERT_TRUE(state->installFlow().request().has_value());
    state->installMissingToolsAndRun(*state->installFlow().request());
    ASSERT_SOON(!sandbox->childProcesses().empty());

    EXPECT_FALSE(window->close());
    ASSERT_SOON(question() != nullptr);
    EXPECT_EQ(question()->text(), "Stop the install and quit?");
    QTest::mouseClick(button("stopAndQuit"), Qt::LeftButton);
    ASSERT_SOON(waitQuestion() != nullptr);
    EXPECT_TRUE(waitQuestion()->informativeText().contains("installing FFmpeg"));
    QTest::mouseClick(waitButton("endHomebrew"), Qt::LeftButton);
    ASSERT_SOON(quits == 1);
    EXPECT_SOON(brewEnded());
    EXPECT_TRUE(state->runState().phase().is(RunState::Phase::Kind::idle));
}

// The program's end (its teardown, which a signal goes through too) takes brew's whole process group
// with it.
TEST_F(MainWindowQuitTest, NothingOfBrewOutlivesTheProgram) {
    launch({});
    sandbox->setControl({{"hang", QJsonArray{"install"}}});
    ASSERT_TRUE(state->toolState().install(ToolID::gifski));
    ASSERT_SOON(!sandbox->childProcesses().empty());
    window.reset();
    state.reset();
    EXPECT_SOON(brewEnded());
}

} // namespace
} // namespace quorvelle
