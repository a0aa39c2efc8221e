/*
 * Drives the title bar's update button through a real main window, once without and once with an
 * update feed and key in the bundle information. The state is built with a controller that only
 * counts checks, so a click can be followed from the button to the controller. Setting the
 * available version makes the button appear and clearing it takes the button away, in both
 * configurations.
 */
#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/settings/OnboardingState.h"
#include "state/update/UpdaterService.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/UpdateTitlebarButton.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

struct CountingController final : UpdateController {
    explicit CountingController(int& checks) : checks(checks) {}
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    // Refers to the test's own counter, because the controller itself is handed over through the
    // factory and the test keeps no pointer to it.
    int& checks;
};

std::unique_ptr<AppState> stateWithUpdates(bool configured, int& checks) {
    AppStateEnvironment environment;
    environment.defaults = test::freshDefaults();
    BundleInformation bundle;
    bundle.insert(BundleKeys::shortVersion, QStringLiteral("1.0"));
    if (configured) {
        bundle.insert(BundleKeys::updateFeedURL, QStringLiteral("https://updates.example.com/appcast.xml"));
        bundle.insert(BundleKeys::updatePublicKey,
                      QStringLiteral("AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="));
    }
    environment.bundle = bundle;
    environment.makeUpdateController = [&checks](UpdaterDelegate&, UpdateUserDriverDelegate&) {
        return std::make_unique<CountingController>(checks);
    };
    auto state = std::make_unique<AppState>(std::move(environment));
    state->onboarding().setPresented(false);
    return state;
}

TEST(MainWindowUpdateButton, FollowsTheAvailableVersionAndAsksTheFrameworkWhenThereIsOne) {
    for (const bool configured : {false, true}) {
        SCOPED_TRACE(configured ? "configured" : "no update feed");
        // Declared before the state, so it outlives the controller that refers to it.
        int checks = 0;
        auto state = stateWithUpdates(configured, checks);
        ASSERT_EQ(state->updater().isConfigured(), configured);
        test::ScriptedServices services;
        ui::WindowRegistry windows;
        ui::MainWindowRegistry mainWindows;
        ui::MainWindowView window(*state, services.services(), windows, mainWindows);
        window.show();
        EXPECT_EQ(window.updateButton().button(), nullptr);

        state->updater().setAvailableVersion(QStringLiteral("1.1"));
        ui::UpdateButton* button = window.updateButton().button();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), QStringLiteral("Quorvelle 1.1 is available."));
        QTest::mouseClick(button, Qt::LeftButton);
        // Without a feed the button still shows and takes the click, but no check reaches the
        // controller: 0, against 1 when configured.
        EXPECT_EQ(checks, configured ? 1 : 0);

        state->updater().setAvailableVersion(std::nullopt);
        EXPECT_EQ(window.updateButton().button(), nullptr);
    }
}

} // namespace
} // namespace quorvelle
