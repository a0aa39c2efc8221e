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

#include <QJsonArray>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

#define ASSERT_SOON(condition)                                                                               \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 30000)) << #condition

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

} // namespace
} // namespace quorvelle
