#include "ScriptedServices.h"
#include "UiTesting.h"
#include "state/settings/OnboardingState.h"
#include "state/steps/PipelineState.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/WindowRegistry.h"
#include "ui/menus/AppCommands.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTest>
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
    EXPECT_EQ(titles, (QStringList{"Quorvelle", "File", "Edit", "View", "Steps", "Help"}));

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
    EXPECT_EQ(window.commands().undoAction()->text(), QStringLiteral("Undo Add Rename"));
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(state->pipelineState().pipeline().actions.empty());
}

} // namespace
} // namespace quorvelle
