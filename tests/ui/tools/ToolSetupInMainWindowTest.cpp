/*
 * Drives the tool setup sheet through a real main window and one AppState whose brew is a sandbox
 * with exiftool installed. A photo and two steps go in, the plan is awaited, the flag is raised,
 * and the sheet that appears is read and closed. The order counts: statuses and plan must both be
 * there before the sheet opens, or its banner would be read too early.
 */
#include "ToolSetupTesting.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/StripMetadataStep.h"
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/tools/ToolSetupView.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using test::BrewSandbox;

// The main window presents the sheet over the one AppState: what the queued files and the working
// steps need, from Homebrew as the launch found it; Done lowers the flag.
TEST(ToolSetupInMainWindow, ShowsWhatTheQueuedFilesAndStepsNeedAndDoneLowersTheFlag) {
    const BrewSandbox sandbox({"exiftool"});
    auto state = test::makeAppStateOver(&sandbox);
    // Lowered before the window exists, so that onboarding is not asked for over it.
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
    // Stripping needs ExifTool and converting needs ImageMagick. The plan is computed after a
    // short pause, so its size is awaited.
    ASSERT_SOON(state->previewState().plan().requiredTools().size() == 2);

    state->setToolSetupPresented(true);
    ui::ToolSetupView* sheet = nullptr;
    // The assignment is itself the condition: it is repeated while the dialog is null and leaves
    // the pointer set once it shows.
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

} // namespace
} // namespace quorvelle
