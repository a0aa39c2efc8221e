#pragma once

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/tools/ToolState.h"
#include "support/BrewSandbox.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle::test {

// The main window, active, over a real AppState whose Homebrew is the stand-in with the given formulae,
// with the welcome sheet done and runs that don't stop to ask about warnings.
class MainWindowOverBrew : public ::testing::Test {
protected:
    void open(const QStringList& formulae) {
        sandbox = std::make_unique<BrewSandbox>(formulae);
        AppStateEnvironment environment;
        environment.defaults = defaults;
        environment.timings = timings;
        environment.timings.previewPause = std::chrono::milliseconds(10);
        environment.temporaryFolder = makeTempFolder();
        environment.recipeFolder = makeTempFolder() / "Recipes";
        environment.homebrewCandidates = {sandbox->brewPath()};
        state = std::make_unique<AppState>(std::move(environment));
        state->onboarding().setPresented(false);
        state->settings().setConfirmRunsWithWarnings(false);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return state->toolState().homebrewChecked() && !state->toolState().statuses().empty(); },
            30000));
        window = std::make_unique<ui::MainWindowView>(*state, services.services(), windows, mainWindows);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    StateTimings timings; // the application's, unless a test shortens them before open()
    std::filesystem::path folder = makeTempFolder();
    std::shared_ptr<UserDefaults> defaults = freshDefaults();
    std::unique_ptr<BrewSandbox> sandbox;
    ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ui::MainWindowView> window;
};

} // namespace quorvelle::test
