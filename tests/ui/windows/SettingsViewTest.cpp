/*
 * Drives the settings window with simulated clicks and checks that the widgets, the application
 * state and the stored defaults agree. The fixture builds no state or view until open() is called,
 * so a test can first seed the defaults, declare a window or prepare a fake update framework.
 * Clicks then go through the view to the state, and some tests build a second state over the same
 * defaults to see what a relaunch would find. A control on another tab is clicked only after its
 * tab has been selected.
 */
#include "ui/windows/SettingsView.h"

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "recipes/RecipeLibrary.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/recipes/RecipeState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/update/UpdaterService.h"
#include "support/QtPrinters.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using ui::SettingsView;

// The update framework's part: what it was asked, and its own automatic-checks setting.
struct FakeUpdateFramework {
    // Keeps a reference instead of a copy, so what the updater does shows in the framework object
    // the test holds, and what the test changes there is what the next read returns.
    struct Controller final : UpdateController {
        explicit Controller(FakeUpdateFramework& framework) : framework(framework) {}
        void checkForUpdates() override { ++framework.checks; }
        bool automaticallyChecksForUpdates() const override { return framework.automatic; }
        void setAutomaticallyChecksForUpdates(bool on) override { framework.automatic = on; }
        FakeUpdateFramework& framework;
    };
    UpdateControllerFactory factory() {
        // Both delegates are ignored, so the fake never calls back. A value changed on it directly
        // reaches the view only when the view reads it again.
        return [this](UpdaterDelegate&, UpdateUserDriverDelegate&) {
            return std::make_unique<Controller>(*this);
        };
    }
    int checks = 0;
    // Starts on, while the check box starts unchecked until its tab is shown. That difference lets
    // a test tell whether the value has been read yet.
    bool automatic = true;
};

// Enough for the updater to report itself configured once a controller factory is given too. The
// two version values are joined for display: "1.2" and "34" show as "1.2 (34)".
BundleInformation configuredBundle() {
    return {{BundleKeys::shortVersion, "1.2"},
            {BundleKeys::version, "34"},
            {BundleKeys::updateChannel, "nightly"},
            {BundleKeys::updateFeedURL, "https://updates.example.com/feed.xml"},
            {BundleKeys::updatePublicKey, "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="}};
}

class SettingsViewTest : public ::testing::Test {
protected:
    // Builds the state first, since the view is constructed over it, then waits for the window to
    // be exposed because the clicks and visibility checks need it on screen.
    void open(std::optional<BundleInformation> bundle = std::nullopt,
              UpdateControllerFactory framework = {}) {
        AppStateEnvironment environment;
        environment.defaults = defaults;
        environment.bundle = std::move(bundle);
        environment.makeUpdateController = std::move(framework);
        state = std::make_unique<AppState>(std::move(environment));
        view = std::make_unique<SettingsView>(*state, windows, services.services());
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Gives null when no child has both this name and this type, which the tests also use to prove
    // that a control was not created.
    template <typename T = QWidget> T* find(const char* name) const { return view->findChild<T*>(name); }
    // A missing label gives a marker with its name in it, so a comparison fails readably instead
    // of dereferencing null.
    QString text(const char* name) const {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<no %1>").arg(name);
    }
    // A check box takes clicks on its box and text only, so it is clicked at its leading edge.
    void click(const char* name) const {
        QAbstractButton* button = find<QAbstractButton>(name);
        // For a check box 20 pixels high this is (8, 10). The centre of a wide check box could lie
        // beyond its text, where a click does nothing.
        const QPoint at =
            qobject_cast<QCheckBox*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
        QTest::mouseClick(button, Qt::LeftButton, {}, at);
    }
    // Sets the index directly; the click on the tab bar itself is covered by the test for a
    // missing update feed.
    void showTab(SettingsView::Tab tab) const { view->tabs().setCurrentIndex(tab); }

    // Shared with the state, and kept here so that a test can inspect stored values and start
    // another state over them.
    std::shared_ptr<UserDefaults> defaults = test::freshDefaults();
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    std::unique_ptr<AppState> state;
    // Declared last so that it is destroyed first, before the state, windows and services it was
    // built from.
    std::unique_ptr<SettingsView> view;
};

TEST_F(SettingsViewTest, ThreeTabsInAFixedWidth) {
    open();
    QTabBar& tabs = view->tabs();
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.tabText(0), "General");
    EXPECT_EQ(tabs.tabText(1), "Updates");
    EXPECT_EQ(tabs.tabText(2), "Advanced");
    for (int index = 0; index < 3; ++index)
        EXPECT_FALSE(tabs.tabIcon(index).isNull()) << index;
    EXPECT_EQ(view->width(), SettingsView::contentWidth);
    // As tall as the selected tab needs: the short Updates tab makes a shorter window.
    const int general = view->sizeHint().height();
    view->tabs().setCurrentIndex(SettingsView::updates);
    // Polled, since the new height need not be there as soon as the index changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->sizeHint().height() < general; }));
}

TEST_F(SettingsViewTest, GeneralTogglesWriteTheirSettingsAtOnceAndFollowThem) {
    open();
    // Ties a check box to its stored key and its accessors, so each setting makes the same round
    // trip: view to state, state to defaults, and state back to view.
    struct Case {
        const char* toggle;
        QString key;
        std::function<bool(AppSettings&)> read;
        std::function<void(AppSettings&, bool)> write;
    };
    const std::vector<Case> cases = {
        {"confirmRunsWithWarnings", AppSettings::confirmRunsWithWarningsKey,
         [](AppSettings& s) { return s.confirmRunsWithWarnings(); },
         [](AppSettings& s, bool on) { s.setConfirmRunsWithWarnings(on); }},
        {"reduceEnergyUse", AppSettings::reduceEnergyUseKey,
         [](AppSettings& s) { return s.reduceEnergyUse(); },
         [](AppSettings& s, bool on) { s.setReduceEnergyUse(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle);
        auto* toggle = find<QCheckBox>(c.toggle);
        ASSERT_NE(toggle, nullptr);
        // Read instead of assumed, so the loop works for either default: from false, the click
        // must give true and the write at the end puts false back.
        const bool before = c.read(state->settings());
        EXPECT_EQ(toggle->isChecked(), before);
        click(c.toggle);
        EXPECT_EQ(c.read(state->settings()), !before);
        EXPECT_EQ(defaults->value(c.key), QJsonValue(!before)) << "stored at once";
        EXPECT_EQ(AppSettings(defaults).reduceEnergyUse(), state->settings().reduceEnergyUse())
            << "read back";
        // Goes past the check box, which must follow at once, with no event loop turn in between.
        // It also restores the starting value for what comes after the loop.
        c.write(state->settings(), before); // changed elsewhere
        EXPECT_EQ(toggle->isChecked(), before);
    }
    EXPECT_EQ(find<QCheckBox>("reduceEnergyUse")->text(), "Reduce energy use");
    EXPECT_TRUE(text("energyNote").startsWith("Runs one transformation at a time"));
    EXPECT_EQ(text("outputTitle"), "Output");
    EXPECT_TRUE(text("outputNote").startsWith("Originals are kept."));

    // One click switches the setting on only because it starts off in fresh defaults and the loop
    // put it back.
    click("reduceEnergyUse");
    auto relaunched = test::makeAppState(defaults);
    EXPECT_TRUE(relaunched->settings().reduceEnergyUse()) << "survives a relaunch";
}

TEST_F(SettingsViewTest, ShowWelcomeKeepsTheStoredVersionAndResetOnboardingRemovesIt) {
    // Has to be stored before open(), because the state settles at construction whether the
    // welcome screen is presented.
    defaults->setValue(OnboardingState::completedVersionKey, 1);
    open();
    EXPECT_FALSE(state->onboarding().isPresented());
    click("showWelcome");
    EXPECT_TRUE(state->onboarding().isPresented());
    EXPECT_EQ(defaults->value(OnboardingState::completedVersionKey), QJsonValue(1));

    // Put away first, so that its return can only come from the reset button.
    state->onboarding().setPresented(false);
    showTab(SettingsView::advanced);
    click("resetOnboarding");
    EXPECT_TRUE(state->onboarding().isPresented());
    // The key is removed, not set to 0, and its absence is what makes a new state present the
    // welcome screen.
    EXPECT_EQ(defaults->value(OnboardingState::completedVersionKey), std::nullopt);
    EXPECT_TRUE(text("resetNote").startsWith("Resetting onboarding shows the welcome screen"));
    EXPECT_TRUE(test::makeAppState(defaults)->onboarding().isPresented()) << "the next launch shows it too";
}

TEST_F(SettingsViewTest, WithoutAnUpdateFeedTheUpdatesTabSaysSoAndShowsTheVersion) {
    open();
    QTest::mouseClick(&view->tabs(), Qt::LeftButton, {},
                      view->tabs().tabRect(SettingsView::updates).center());
    ASSERT_EQ(view->tabs().currentIndex(), SettingsView::updates);
    EXPECT_EQ(text("updatesNotConfigured"), "This copy of Quorvelle isn't set up to update itself.");
    EXPECT_EQ(text("updatesFromPackages"), "Updates come with the system's packages.");
    // The updater's own reasons stay out of sight: they name feeds and signing keys.
    QStringList shown;
    // Depends on the Updates tab being current: on a hidden tab isVisible() is false for the
    // labels, and the two checks below would pass on an empty list.
    for (const QLabel* label : find("updatesTab")->findChildren<QLabel*>())
        if (label->isVisible())
            shown << label->text();
    EXPECT_FALSE(shown.join(' ').contains("EdDSA")) << shown.join(" | ").toStdString();
    EXPECT_FALSE(shown.join(' ').contains("feed")) << shown.join(" | ").toStdString();
    EXPECT_EQ(text("updateVersion"), UpdaterService::versionText(mainBundleInformation()));
    // Null here means that the controls do not exist, not that they are hidden or disabled.
    EXPECT_EQ(find("automaticChecks"), nullptr);
    EXPECT_EQ(find("checkForUpdates"), nullptr);
    EXPECT_EQ(find("updateChannel"), nullptr);
}

TEST_F(SettingsViewTest, AConfiguredFrameworkKeepsItsOwnAutomaticChecksSetting) {
    FakeUpdateFramework framework;
    open(configuredBundle(), framework.factory());
    ASSERT_TRUE(state->updater().isConfigured());
    auto* toggle = find<QCheckBox>("automaticChecks");
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Check for updates automatically");
    EXPECT_FALSE(toggle->isChecked()) << "read only when the tab comes into view";
    showTab(SettingsView::updates);
    EXPECT_TRUE(toggle->isChecked());
    click("automaticChecks");
    EXPECT_FALSE(framework.automatic);
    click("checkForUpdates");
    EXPECT_EQ(framework.checks, 1);
    EXPECT_EQ(text("updateChannel"), "nightly");
    EXPECT_EQ(text("updateVersion"), "1.2 (34)");
    EXPECT_EQ(find("updatesNotConfigured"), nullptr);

    // The framework changed it meanwhile: shown again as the framework has it.
    showTab(SettingsView::general);
    // Set without telling the view, so the box, off since the click, can only turn on by being
    // read again when the tab returns.
    framework.automatic = true;
    showTab(SettingsView::updates);
    EXPECT_TRUE(toggle->isChecked());
    view->hide();
    // The tab stays selected this time, so this shows that reopening the window is enough for a
    // new read.
    framework.automatic = false;
    view->show();
    EXPECT_FALSE(toggle->isChecked());
}

TEST_F(SettingsViewTest, AdvancedOpensDiagnosticsRevealsTheRecipeFolderAndClearsTheHistory) {
    // Declared before the button asks for it, with a plain label as content, so only opening by
    // identifier is tested.
    windows.declare(
        {"diagnostics", "Diagnostics", QSize(600, 520), [] { return new QLabel("diagnostics"); }});
    open();
    showTab(SettingsView::advanced);
    click("openDiagnostics");
    ASSERT_NE(windows.window("diagnostics"), nullptr);
    EXPECT_TRUE(windows.window("diagnostics")->isVisible());

    click("revealRecipeLibrary");
    // Fatal on a mismatch, because the next check reads the first element.
    ASSERT_EQ(services.fileManager.revealed.size(), 1u);
    EXPECT_EQ(services.fileManager.revealed[0],
              QStringList{test::toQString(state->recipeState().library().directory())});
    EXPECT_EQ(find<QPushButton>("revealRecipeLibrary")->text(), "Reveal Recipe Library in File Manager");
    // Where nothing can show the folder, the window says so.
    services.fileManager.answers = false;
    click("revealRecipeLibrary");
    QMessageBox* alert = nullptr;
    // The assignment inside the condition keeps the pointer, which stays null until the dialog
    // appears, so the lines below can use it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (alert = qobject_cast<QMessageBox*>(test::shownDialog(*view, "noFileManagerAlert")));
    }));
    // Only the last part of the path is named: a library at /data/Recipes would be shown as
    // “Recipes”.
    EXPECT_EQ(alert->text(),
              QStringLiteral("No file manager could be opened to show \u201C%1\u201D.")
                  .arg(test::toQString(state->recipeState().library().directory().filename())));
    QTest::mouseClick(alert->findChild<QPushButton*>("ok"), Qt::LeftButton);

    auto* clear = find<QPushButton>("clearDiagnosticHistory");
    // Nothing has been recorded yet. From here the button must follow the log both ways, enabled
    // by one event and disabled again by clearing.
    EXPECT_FALSE(clear->isEnabled());
    state->diagnostics().record("Recipes", "Error", "The Recipe could not be found in the library.");
    EXPECT_TRUE(clear->isEnabled());
    click("clearDiagnosticHistory");
    EXPECT_TRUE(state->diagnostics().events().isEmpty());
    EXPECT_FALSE(clear->isEnabled());
    // An empty history is stored as the text "[]", whereas resetting onboarding removes its key.
    EXPECT_EQ(defaults->value(DiagnosticsLog::historyKey), QJsonValue("[]")) << "stored empty at once";
}

} // namespace
} // namespace quorvelle
