#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/files/FileQueueState.h"
#include "state/run/RunState.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/compare/CompareWindow.h"
#include "ui/kit/Motion.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/menus/AppCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// The main window carries the commands, and their shortcuts reach them through the window.
TEST(MainWindowMenus, TheMainWindowCarriesTheCommandsAndTheirShortcuts) {
    auto state = test::makeAppState();
    state->onboarding().setPresented(false);
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(*state, services.services(), windows, mainWindows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QStringList titles;
    for (const QAction* menu : window.menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&Quorvelle", "&File", "&Edit", "&View", "&Steps", "&Help"}));

    QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(state->libraryTab(), LibraryTab::steps);
    // The Library opens as a popup, which takes the keys until it closes.
    QWidget* popover = QApplication::activePopupWidget();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->objectName(), QStringLiteral("libraryPopover"));
    popover->close();
    // The offscreen platform leaves the keyboard with the closed popup's window; a desktop hands it back.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));

    // Undo acts on the window's own stack.
    state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.rename"));
    QCoreApplication::processEvents();
    EXPECT_EQ(test::shownText(*window.commands().undoAction()), QStringLiteral("Undo Add Rename"));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(state->pipelineState().pipeline().actions.empty());
}

// Cut, Copy and Paste are enabled where the focused widget can act on them: in a text field by its
// selection and the clipboard, never in the file list; and Copy copies the field's selection.
TEST(MainWindowMenus, CutCopyAndPasteAreEnabledWhereTheFocusCanActOnThem) {
    const auto folder = test::makeTempFolder();
    auto state = test::makeAppState();
    state->onboarding().setPresented(false);
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(*state, services.services(), windows, mainWindows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    state->fileQueue().ingest({test::makeImage(folder / "a.png")});
    state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.rename"));
    ASSERT_TRUE(test::waitForSettledPreview(*state));
    QApplication::clipboard()->clear();
    const auto enabled = [&] {
        QString states;
        for (const char* name : {"cut", "copy", "paste"})
            states += window.findChild<QAction*>(QLatin1String(name))->isEnabled() ? u'1' : u'0';
        return states;
    };

    QLineEdit* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QLineEdit* edit : window.findChildren<QLineEdit*>("renameText"))
            if (edit->isVisible())
                field = edit;
        return field != nullptr;
    }));
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    ASSERT_TRUE(field->hasFocus());
    EXPECT_EQ(enabled(), "000") << "an empty field with an empty clipboard can do none";
    QTest::keyClicks(field, "IMG_");
    EXPECT_EQ(enabled(), "000");
    QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(enabled(), "110") << "a selection can be cut and copied";
    window.findChild<QAction*>("copy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "IMG_");
    EXPECT_EQ(enabled(), "111") << "with text on the clipboard it can be pasted";
    QTest::keyClick(field, Qt::Key_End);
    EXPECT_EQ(enabled(), "001");

    auto* list = window.findChild<QTableView*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible() && list->model()->rowCount() == 1; }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(enabled(), "000") << "the file list can do none of them";
}

// With the Library or the comparison window in front, the menu's shortcuts act on the main window.
TEST(MainWindowMenus, TheShortcutsAnswerInTheProgramsOtherWindows) {
    ui::Motion::setReduced(true);
    const auto folder = test::makeTempFolder();
    auto state = test::makeAppState();
    state->onboarding().setPresented(false);
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    windows.declare({QStringLiteral("preview"), QStringLiteral("Preview"), QSize(860, 640),
                     [&] { return new ui::CompareWindow(*state); }});
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(*state, services.services(), windows, mainWindows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    state->fileQueue().ingest({test::makeImage(folder / "a.png")});
    state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.rename"));
    ASSERT_TRUE(test::waitForSettledPreview(*state));
    const auto stepCount = [&] { return state->pipelineState().pipeline().actions.size(); };
    const auto runPhase = [&] { return state->runState().phase(); };

    ui::LibraryPresenter& library = ui::LibraryPresenter::of(*state);
    const auto libraryWindow = [&] {
        library.openWindow(LibraryTab::steps);
        return library.window();
    };
    const auto comparisonWindow = [&] { return windows.openWindow(QStringLiteral("preview")); };
    const struct {
        const char* what;
        std::function<QWidget*()> front;
        QKeyCombination keys;
        std::function<bool()> happened;
    } cases[] = {
        {"Undo in the comparison window", comparisonWindow, Qt::CTRL | Qt::Key_Z,
         [&] { return stepCount() == 0; }},
        {"Redo in the comparison window", comparisonWindow, Qt::CTRL | Qt::SHIFT | Qt::Key_Z,
         [&] { return stepCount() == 1; }},
        {"Run in the Library window", libraryWindow, Qt::CTRL | Qt::Key_R,
         [&] { return runPhase().is(RunState::Phase::Kind::running); }},
        {"Before and After hides the comparison window", comparisonWindow, Qt::CTRL | Qt::Key_Y,
         [&] { return !windows.window(QStringLiteral("preview"))->isVisible(); }},
        {"the Library window's key hides it", libraryWindow, Qt::CTRL | Qt::SHIFT | Qt::Key_L,
         [&] { return !library.window()->isVisible(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* front = c.front();
        ASSERT_NE(front, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(front));
        ASSERT_FALSE(c.happened());
        QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : front;
        QTest::keyClick(keys, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_TRUE(c.happened());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !runPhase().is(RunState::Phase::Kind::running); }, 20000));
        ASSERT_TRUE(test::waitForSettledPreview(*state));
    }
}

// The Library window's key hides the window only when it is in front: behind the main window the key
// brings it forward, and the menu item says so. Ctrl+W closes it like any window of the program.
TEST(MainWindowMenus, TheLibraryWindowsKeyBringsItForwardFromBehind) {
    auto state = test::makeAppState();
    state->onboarding().setPresented(false);
    test::ScriptedServices services;
    ui::WindowRegistry windows;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView window(*state, services.services(), windows, mainWindows);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ui::LibraryPresenter& library = ui::LibraryPresenter::of(*state);
    QAction* item = window.commands().action(QStringLiteral("libraryWindow"));
    ASSERT_NE(item, nullptr);
    // The window taking the keyboard, as a click on it does; the menu's titles follow it.
    const auto activate = [](QWidget& front) {
        front.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
        QCoreApplication::processEvents();
    };
    const auto press = [&activate](QWidget& in, QKeyCombination keys) {
        activate(in);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &in ? focus : &in, keys.key(), keys.keyboardModifiers());
    };
    const QKeyCombination libraryKey = Qt::CTRL | Qt::SHIFT | Qt::Key_L;

    press(window, libraryKey);
    QWidget* shown = library.window();
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    QCoreApplication::processEvents();
    EXPECT_EQ(test::shownText(*item), QStringLiteral("Hide Library Window"));

    // Over the main window, which then takes the keyboard: the Library is behind it.
    shown->move(window.geometry().topLeft() + QPoint(40, 40));
    activate(window);
    EXPECT_EQ(test::shownText(*item), QStringLiteral("Show Library Window"));
    press(window, libraryKey);
    EXPECT_TRUE(shown->isVisible()) << "brought forward, not hidden";
    EXPECT_TRUE(QTest::qWaitForWindowActive(shown));
    // In front, the key hides it.
    press(*shown, libraryKey);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(state->isLibraryWindowOpen());

    // Beside the main window it is not behind anything: the key hides it from there too.
    press(window, libraryKey);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    shown->move(window.frameGeometry().topRight() + QPoint(20, 0));
    activate(window);
    EXPECT_EQ(test::shownText(*item), QStringLiteral("Hide Library Window"));
    press(window, libraryKey);
    EXPECT_FALSE(shown->isVisible());

    // Ctrl+W in the Library window closes it.
    press(window, libraryKey);
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    press(*shown, Qt::CTRL | Qt::Key_W);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_FALSE(state->isLibraryWindowOpen());
}

} // namespace
} // namespace quorvelle
