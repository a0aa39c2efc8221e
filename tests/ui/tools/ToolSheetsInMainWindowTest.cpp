#include "ToolSetupTesting.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/StripMetadataStep.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/run/RunReadiness.h"
#include "state/run/RunState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/tools/ToolSetupView.h"

#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using test::BrewSandbox;

// The main window presents the sheet over the one AppState: what the queued files and the working
// steps need, from Homebrew as the launch found it; Done lowers the flag.
TEST(ToolSheetsInMainWindow, ShowsWhatTheQueuedFilesAndStepsNeedAndDoneLowersTheFlag) {
    const BrewSandbox sandbox({"exiftool"});
    auto state = test::makeAppStateOver(&sandbox);
    state->onboarding().setPresented(false);
    ASSERT_SOON(state->toolState().homebrewChecked() && !state->toolState().statuses().empty());
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(*state, services.services(), windows, mainWindows);
    window.show();

    state->addFiles({test::toQString(test::makeImage(test::makeTempFolder() / "photo.jpg"))});
    state->pipelineState().addStep(QString::fromLatin1(StripMetadataStep::id));
    state->pipelineState().addStep(QString::fromLatin1(ConvertImageStep::id));
    ASSERT_SOON(state->previewState().plan().requiredTools().size() == 2);

    state->setToolSetupPresented(true);
    ui::ToolSetupView* sheet = nullptr;
    ASSERT_SOON(sheet =
                    qobject_cast<ui::ToolSetupView*>(test::shownDialog(window, QStringLiteral("toolSetup"))));
    EXPECT_EQ(sheet->size(), ui::ToolSetupView::fixedSize);
    EXPECT_EQ(sheet->findChild<QLabel*>("homebrewExecutable")->text(), sandbox.brewPath());
    EXPECT_EQ(sheet->findChild<QLabel*>("neededToolsText")->text(),
              QStringLiteral("Your steps need: ImageMagick"))
        << "ExifTool is installed already";

    sheet->findChild<QPushButton*>("done")->click();
    EXPECT_FALSE(state->isToolSetupPresented());
    EXPECT_FALSE(test::shownDialog(window, QStringLiteral("toolSetup")));
}

// The Run button's road when only tools are missing: the install-and-run sheet asks, Cancel and Tool
// Details… leave nothing behind, and Install and Run installs MozJPEG and then runs the batch.
TEST(ToolSheetsInMainWindow, ARunThatOnlyMissesMozJPEGInstallsItAndThenRuns) {
    QUORVELLE_REQUIRE_TOOL("magick");
    QUORVELLE_REQUIRE_TOOL("cjpeg");
    const BrewSandbox sandbox({"imagemagick"});
    auto state = test::makeAppStateOver(&sandbox);
    state->onboarding().setPresented(false);
    ASSERT_SOON(state->toolState().isInstalled(ToolID::imageMagick));
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(*state, services.services(), windows, mainWindows);
    window.show();
    const auto shown = [&](const char* name) { return test::shownDialog(window, QString::fromLatin1(name)); };

    const std::filesystem::path folder = test::makeTempFolder();
    state->addFiles({test::toQString(test::makeImage(folder / "photo.png"))});
    ConvertParameters toJPEG;
    toJPEG.format = OutputImageFormat::jpeg;
    state->pipelineState().setPipeline(Pipeline{
        {{QUuid::createUuid(), QString::fromLatin1(ConvertImageStep::id), true, 1, *toJPEG.encodedData()}}});
    ASSERT_SOON(state->previewState().plan().outputFileCount() == 1 &&
                state->previewState().plan().requiredTools() ==
                    (std::set<ToolID>{ToolID::imageMagick, ToolID::mozJPEG}));
    // Run does nothing while the readiness is still busy (the preview or the tool check under way).
    ASSERT_SOON(state->runBlocker() && state->runBlocker()->kind == RunBlocker::Kind::needsTools);

    // Cancel: nothing installed, nothing left to ask about.
    state->requestRun();
    ASSERT_SOON(shown("installAndRun"));
    EXPECT_EQ(shown("installAndRun")->findChild<QLabel*>("installAndRunTitle")->text(),
              QStringLiteral("Install MozJPEG, then run?"));
    shown("installAndRun")->findChild<QPushButton*>("cancel")->click();
    EXPECT_FALSE(state->installFlow().request());
    EXPECT_FALSE(shown("installAndRun"));

    // Tool Details…: this sheet goes, then Tool Setup comes; closing it leaves no request behind.
    state->requestRun();
    ASSERT_SOON(shown("installAndRun"));
    shown("installAndRun")->findChild<QPushButton*>("toolDetails")->click();
    ASSERT_SOON(shown("toolSetup"));
    EXPECT_FALSE(shown("installAndRun"));
    EXPECT_FALSE(state->installFlow().request());
    shown("toolSetup")->findChild<QPushButton*>("done")->click();
    EXPECT_FALSE(state->isToolSetupPresented());
    EXPECT_FALSE(shown("toolSetup"));
    EXPECT_FALSE(state->toolState().isInstalled(ToolID::mozJPEG));

    // Install and Run: the sheet closes at once; the run starts when MozJPEG is in.
    state->requestRun();
    ASSERT_SOON(shown("installAndRun"));
    shown("installAndRun")->findChild<QPushButton*>("installAndRunButton")->click();
    EXPECT_FALSE(state->installFlow().request());
    EXPECT_FALSE(shown("installAndRun"));
    ASSERT_SOON(state->runState().phase().is(RunState::Phase::Kind::finished));
    EXPECT_TRUE(state->toolState().isInstalled(ToolID::mozJPEG));
    EXPECT_EQ(state->runState().phase().summary.completed, 1);
    EXPECT_TRUE(QFileInfo::exists(test::toQString(folder / "Quorvelle Output" / "photo.jpg")));
}

} // namespace
} // namespace quorvelle
