/*
 * Exercises the main window against a real application state: its size, its undo stack, the
 * dialogs it presents and what closing it does to other windows. Fields of the state drive the
 * dialogs, a queue shows them one at a time, and closing a dialog writes its field back. Settings
 * live in a file, so some tests tear down window and state and build new ones on the same path to
 * play the next launch.
 */
#include "ui/mainwindow/MainWindowView.h"

#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/kit/PresentationQueue.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/windows/HelpView.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvelle {
namespace {

// Sorted, because QApplication gives its top-level widgets in no particular order. A visible
// window without an object name still adds an empty string, so an empty list means that nothing at
// all is shown.
QStringList visibleWindowNames() {
    QStringList names;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            names << window->objectName();
    names.sort();
    return names;
}

// Tells a flag stored as false from one that is missing or not a boolean; the latter two give
// nullopt. A check against false therefore fails if the key was merely removed.
std::optional<bool> storedFlag(const UserDefaults& defaults) {
    const std::optional<QJsonValue> value = defaults.value(RunState::runInProgressKey);
    return value && value->isBool() ? std::optional<bool>(value->toBool()) : std::nullopt;
}

// The services and registries are members, so they outlive the main windows, which each test holds
// in its own local variables. Windows made within one test share the same registries and so count
// as windows of one program.
class MainWindowViewTest : public ::testing::Test {
protected:
    std::unique_ptr<ui::MainWindowView> makeWindow(AppState& state) {
        return std::make_unique<ui::MainWindowView>(state, services.services(), windows, mainWindows);
    }
    // The welcome sheet comes up on a fresh store; most tests start with it done.
    std::unique_ptr<AppState> stateWithoutWelcome() {
        auto state = test::makeAppState();
        state->onboarding().setPresented(false);
        return state;
    }

    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
};

TEST_F(MainWindowViewTest, OpensAtItsDefaultSizeAndNeverBelowItsMinimum) {
    auto state = stateWithoutWelcome();
    auto window = makeWindow(*state);
    window->show();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorvelle"));
    EXPECT_EQ(window->size(), QSize(1120, 680)) << "the offscreen screen must not clamp the default size";
    window->resize(600, 400);
    // Asks for less than the minimum in both directions: 600 by 400 comes out as 900 by 540.
    EXPECT_EQ(window->size(), QSize(900, 540));
    // The test never adds the window itself; being built with the registry and shown is enough to
    // be listed.
    EXPECT_EQ(mainWindows.visibleMainWindows(), QList<QWidget*>{window.get()});
}

TEST_F(MainWindowViewTest, TheWindowShownLastLendsItsUndoStackToTheSteps) {
    auto state = stateWithoutWelcome();
    auto first = makeWindow(*state);
    auto second = makeWindow(*state);
    // Both windows exist by now, and the second was built last, yet the first one's stack is in
    // use after this call: showing decides, not construction.
    first->show();
    EXPECT_EQ(state->pipelineState().undoStack(), &first->undoStack());
    second->show();
    EXPECT_EQ(state->pipelineState().undoStack(), &second->undoStack());
    // The step is added through the shared state, not through a window, and its undo entry lands
    // only on the stack lent last: 1 on the second, 0 on the first.
    state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.resize-image"));
    EXPECT_EQ(second->undoStack().count(), 1);
    EXPECT_EQ(first->undoStack().count(), 0);
}

// Each presentation its field drives: opened by setting the field, and the field written back
// whichever way the presentation closes.
TEST_F(MainWindowViewTest, EveryPresentationFollowsItsFieldBothWays) {
    // One presentation: the object name its dialog is found by, with a setter and a getter for the
    // field behind it. A field that holds an optional value counts as on while it has one.
    struct Case {
        const char* name;
        std::function<void(AppState&, bool)> set;
        std::function<bool(AppState&)> get;
    };
    const std::vector<Case> cases = {
        {"toolSetup", [](AppState& s, bool on) { s.setToolSetupPresented(on); },
         [](AppState& s) { return s.isToolSetupPresented(); }},
        {"recipeSaveSheet", [](AppState& s, bool on) { s.setRecipeSaveSheetPresented(on); },
         [](AppState& s) { return s.isRecipeSaveSheetPresented(); }},
        {"recipeManager", [](AppState& s, bool on) { s.setRecipeManagerPresented(on); },
         [](AppState& s) { return s.isRecipeManagerPresented(); }},
        {"onboarding", [](AppState& s, bool on) { s.onboarding().setPresented(on); },
         [](AppState& s) { return s.onboarding().isPresented(); }},
        {"interruptedRunNotice", [](AppState& s, bool on) { s.setShowInterruptedRunNotice(on); },
         [](AppState& s) { return s.showInterruptedRunNotice(); }},
        {"settingsResetNotice",
         [](AppState& s, bool on) {
             // Only whether the field holds a value matters to this test; the path itself isn't
             // checked.
             s.setSettingsResetNotice(on ? std::optional<QString>("/kept/defaults.json.damaged-1")
                                         : std::nullopt);
         },
         [](AppState& s) { return s.settingsResetNotice().has_value(); }},
        {"settingsUnsavedNotice",
         [](AppState& s, bool on) {
             s.setSettingsUnsavedNotice(
                 on ? std::optional(UserDefaults::Unsaved{UserDefaults::Unsaved::Kind::folderUnwritable,
                                                          "/locked/Quorvelle", "Permission denied"})
                    : std::nullopt);
         },
         [](AppState& s) { return s.settingsUnsavedNotice().has_value(); }},
        {"runConfirmation", [](AppState& s, bool on) { s.setRunConfirmationPresented(on); },
         [](AppState& s) { return s.isRunConfirmationPresented(); }},
    };
    auto state = stateWithoutWelcome();
    auto window = makeWindow(*state);
    window->show();
    // Lets the events queued by showing the window run first, so the loop starts from a settled
    // window.
    QTest::qWait(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // Two of the ways start at the dialog and must clear the field; the last clears the field
        // and must take the dialog down. Each round ends with the field off and no dialog shown,
        // which is the state the next round starts from.
        for (const char* way : {"Escape", "window closed", "state cleared"}) {
            SCOPED_TRACE(way);
            c.set(*state, true);
            QDialog* dialog = test::shownDialog(*window, name);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
            // Compared through string_view, because == on two char pointers would compare
            // addresses instead of text.
            if (std::string_view(way) == "Escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (std::string_view(way) == "window closed")
                dialog->close();
            else
                c.set(*state, false);
            EXPECT_FALSE(c.get(*state));
            EXPECT_EQ(test::shownDialog(*window, name), nullptr);
        }
    }
}

TEST_F(MainWindowViewTest, PresentationsAskedForTogetherComeOneAtATime) {
    auto defaults = test::freshDefaults();
    // Stored before the state is built, because the flag is looked at on launch: left at true, it
    // tells of a run that never reached its end.
    defaults->setValue(RunState::runInProgressKey, true);
    auto state = test::makeAppState(defaults); // a first launch after an unfinished run
    auto window = makeWindow(*state);
    window->show();
    // A dialog wanted at launch need not be up yet when show() returns, so wait for it before
    // asking the queue for names.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->presentations().currentDialog() != nullptr; }));
    EXPECT_EQ(window->presentations().currentName(), QStringLiteral("onboarding"));
    EXPECT_EQ(window->presentations().waitingNames(), QStringList{QStringLiteral("interruptedRunNotice")});
    // No events are processed between this call and the checks: by the time reject() returns, the
    // field must be cleared and the queue must have moved on to the notice.
    window->presentations().currentDialog()->reject();
    EXPECT_FALSE(state->onboarding().isPresented());
    EXPECT_EQ(window->presentations().currentName(), QStringLiteral("interruptedRunNotice"));
}

TEST_F(MainWindowViewTest, TheInterruptedRunNoticeShowsOnceAfterAnUnfinishedRun) {
    auto defaults = test::freshDefaults();
    defaults->setValue(RunState::runInProgressKey, true);
    auto state = test::makeAppState(defaults);
    // Takes the welcome sheet out of the queue, so the notice doesn't have to wait behind it.
    state->onboarding().setPresented(false);
    auto window = makeWindow(*state);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::shownDialog(*window, QStringLiteral("interruptedRunNotice")) != nullptr; }));
    auto* notice =
        qobject_cast<QMessageBox*>(test::shownDialog(*window, QStringLiteral("interruptedRunNotice")));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("The last session ended during a run"));
    EXPECT_TRUE(
        notice->informativeText().startsWith(QStringLiteral("Quorvelle was interrupted while processing.")));
    ASSERT_EQ(notice->buttons().size(), 1);
    EXPECT_EQ(notice->buttons()[0]->text(), QStringLiteral("OK"));
    notice->buttons()[0]->click();
    EXPECT_FALSE(state->showInterruptedRunNotice());
    EXPECT_EQ(storedFlag(*defaults), false);

    // The next launch reads the cleared flag: no notice.
    window.reset();
    state.reset();
    // Opens a second store on the same file instead of reusing the first, so the answer comes from
    // what was saved: a flag still true on disk would bring the notice back.
    auto next = test::makeAppState(std::make_shared<UserDefaults>(defaults->filePath()));
    EXPECT_FALSE(next->showInterruptedRunNotice());
}

// A settings file cut short: the launch that finds it says so before the welcome sheet it brings back,
// naming where the old file is; the next launch says nothing.
TEST_F(MainWindowViewTest, ADamagedSettingsFileIsReportedOnceWithWhereTheOldFileIs) {
    const QString path = test::toQString(test::makeTempFolder() / "defaults.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Stops in the middle of a value with the object still open, so the file opens and reads
        // well but isn't valid JSON.
        file.write(R"({"com.harvik.quorvelle.onboarding.v1":tr)");
    }
    auto defaults = std::make_shared<UserDefaults>(path);
    // The damage is found while the store is being opened, before there is a state or a window.
    // The store remembers where the old file went, and the notice has to name that same place.
    ASSERT_TRUE(defaults->damagedFileKeptAt().has_value());
    const QString kept = *defaults->damagedFileKeptAt();
    auto state = test::makeAppState(defaults);
    auto window = makeWindow(*state);
    window->show();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::shownDialog(*window, QStringLiteral("settingsResetNotice")) != nullptr; }));
    auto* notice =
        qobject_cast<QMessageBox*>(test::shownDialog(*window, QStringLiteral("settingsResetNotice")));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("Settings were reset"));
    EXPECT_EQ(
        notice->informativeText(),
        QStringLiteral("Quorvelle couldn't read its settings file, so the steps and every setting start "
                       "over from their defaults. The old file is at “%1”.")
            .arg(kept));
    EXPECT_EQ(window->presentations().waitingNames(), QStringList{QStringLiteral("onboarding")});
    ASSERT_EQ(notice->buttons().size(), 1);
    QTest::mouseClick(notice->buttons()[0], Qt::LeftButton);
    EXPECT_FALSE(state->settingsResetNotice().has_value());
    EXPECT_EQ(window->presentations().currentName(), QStringLiteral("onboarding"));
    window->presentations().currentDialog()->reject();

    // The next launch reads the file the reset wrote: no notice.
    window.reset();
    state.reset();
    // The test's own share of the store goes last, after the window and the state, so the path is
    // opened afresh below with no old store held here.
    defaults.reset();
    auto next = test::makeAppState(std::make_shared<UserDefaults>(path));
    EXPECT_FALSE(next->settingsResetNotice().has_value());
    auto nextWindow = makeWindow(*next);
    nextWindow->show();
    // Gives a notice queued by mistake the time to appear; without this the checks below could
    // pass just by looking too early.
    QTest::qWait(0);
    EXPECT_EQ(test::shownDialog(*nextWindow, QStringLiteral("settingsResetNotice")), nullptr);
    // The notice could also be waiting behind another dialog, where the check for a shown one
    // would miss it.
    EXPECT_FALSE(nextWindow->presentations().waitingNames().contains(QStringLiteral("settingsResetNotice")));
}

// A settings file that is there but can't be read is not taken for a damaged one: it stays where it is,
// the launch says once why nothing will be saved, and no change is written over it. A folder in its
// place (which root can't open either), a FIFO (which would block the start with no writer), a link
// to a device (which never ends) and a file far too large are each such a file.
TEST_F(MainWindowViewTest, ASettingsFileThatCantBeOpenedIsLeftAloneAndTheLaunchSaysSettingsWontBeSaved) {
    namespace fs = std::filesystem;
    // For each case, make puts something at the settings path and unchanged tells whether it is
    // still there as made. The checks on the FIFO and the link use symlink_status, which looks at
    // the entry itself and doesn't follow a link to its target.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::function<bool(const fs::path&)> unchanged;
    } cases[] = {
        {"folder", [](const fs::path& at) { fs::create_directory(at); },
         [](const fs::path& at) { return fs::is_directory(at) && fs::is_empty(at); }},
        {"fifo", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         [](const fs::path& at) { return fs::is_fifo(fs::symlink_status(at)); }},
        {"link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); },
         [](const fs::path& at) { return fs::is_symlink(fs::symlink_status(at)); }},
        {"too large",
         [](const fs::path& at) {
             QFile file(test::toQString(at));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // One byte over largestFileBytes, so the case sits right at the limit.
             file.write(QByteArray(UserDefaults::largestFileBytes + 1, ' '));
         },
         [](const fs::path& at) { return fs::file_size(at) == UserDefaults::largestFileBytes + 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so the count of entries at the end sees only what this case
        // left behind.
        const fs::path folder = test::makeTempFolder();
        c.make(folder / "defaults.json");
        const QString path = test::toQString(folder / "defaults.json");
        auto defaults = std::make_shared<UserDefaults>(path);
        EXPECT_FALSE(defaults->damagedFileKeptAt().has_value());
        auto state = test::makeAppState(defaults);
        state->onboarding().setPresented(false);
        auto window = makeWindow(*state);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return test::shownDialog(*window, QStringLiteral("settingsUnsavedNotice")) != nullptr; }));
        auto* notice =
            qobject_cast<QMessageBox*>(test::shownDialog(*window, QStringLiteral("settingsUnsavedNotice")));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->text(), QStringLiteral("Settings won't be saved"));
        EXPECT_EQ(notice->informativeText(),
                  QStringLiteral(
                      "Quorvelle can't read its settings file “%1” (%2). Settings won't be saved until it "
                      "can.")
                      .arg(path, defaults->unsaved().value_or(UserDefaults::Unsaved{}).reason));
        // The text expected above takes its reason from the store, so it would match even if that
        // reason were blank; this rules that out.
        EXPECT_FALSE(defaults->unsaved().value_or(UserDefaults::Unsaved{}).reason.isEmpty());
        QTest::mouseClick(notice->buttons().value(0), Qt::LeftButton);
        EXPECT_FALSE(state->settingsUnsavedNotice().has_value());

        // Changes a setting, which would otherwise be a cause to save. The entry must stay as it
        // was made, and the folder must still hold that one entry, so no replacement or temporary
        // file may appear beside it.
        state->settings().setConfirmRunsWithWarnings(false);
        EXPECT_TRUE(c.unchanged(folder / "defaults.json"));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

TEST_F(MainWindowViewTest, ClosingTheSaveSheetWithoutSavingDropsTheWaitingSwitch) {
    auto state = stateWithoutWelcome();
    auto window = makeWindow(*state);
    window->show();
    // The follow-up is set before the sheet opens, as the switch that is to come after a save.
    // Escape means there was no save, so it has to go together with the presented flag; left
    // behind, it would still be pending at a later opening of the sheet.
    state->setSaveSheetFollowUp(RecipeSwitchDestination::untitled(true));
    state->setRecipeSaveSheetPresented(true);
    QDialog* sheet = test::shownDialog(*window, QStringLiteral("recipeSaveSheet"));
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_FALSE(state->saveSheetFollowUp().has_value());
    EXPECT_FALSE(state->isRecipeSaveSheetPresented());
}

TEST_F(MainWindowViewTest, AClosedWindowLeavesWhatIsPendingToTheNextOne) {
    auto state = stateWithoutWelcome();
    auto window = makeWindow(*state);
    window->show();
    state->setToolSetupPresented(true);
    ASSERT_NE(test::shownDialog(*window, QStringLiteral("toolSetup")), nullptr);
    // Destroys the window while its dialog is up. Unlike closing the dialog, this is no answer to
    // it, so the field must stay set for the next window to present it again.
    window.reset();
    EXPECT_TRUE(state->isToolSetupPresented());
    auto next = makeWindow(*state);
    next->show();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return test::shownDialog(*next, QStringLiteral("toolSetup")) != nullptr; }));
}

// The program ends once no window is shown: closing the last main window closes the Library and Help
// windows with it, while another main window keeps them.
TEST_F(MainWindowViewTest, ClosingTheLastMainWindowClosesTheOtherWindowsWithIt) {
    auto state = stateWithoutWelcome();
    // Gives the registry a factory for the Help view under a name. F1 below opens the window, and
    // the lookup by the same name finds it.
    windows.declare({QStringLiteral("help"), QStringLiteral("Quorvelle Help"), QSize(680, 460),
                     [this] { return new ui::HelpView(services.webLinks); }});
    auto window = makeWindow(*state);
    window->show();
    // Qt matches shortcuts against the active window, so the window has to be active before the
    // key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QWidget* library = ui::LibraryPresenter::of(*state).window();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(library));
    // Sent to whatever has the focus, with the Library now active, so Help has to open from there
    // without a return to the main window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    QWidget* help = windows.window(QStringLiteral("help"));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());

    // A second main window: closing one of the two leaves the others as they are.
    auto second = makeWindow(*state);
    second->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second.get()));
    EXPECT_TRUE(second->close());
    EXPECT_TRUE(library->isVisible());
    EXPECT_TRUE(help->isVisible());

    // With the second window closed, this is the last main window. The names are read straight
    // after, with no wait, so the Library and Help windows must be gone by the time close()
    // returns.
    EXPECT_TRUE(window->close());
    EXPECT_EQ(visibleWindowNames(), QStringList()) << "nothing keeps the program running";
}

} // namespace
} // namespace quorvelle
