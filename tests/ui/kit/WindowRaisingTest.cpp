/*
 * Checks that raising a minimized window gives back the state it had, by crossing three ways of
 * raising with three states before the minimizing. The same windows serve every combination, so
 * each round sets its own starting state and puts the window back to normal at its end.
 */
#include "UiTesting.h"
#include "ui/library/LibraryPresenter.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QLabel>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// Each way the program brings one of its windows back, over a window minimized from each state: only
// the minimizing is undone.
TEST(WindowRaising, AMinimizedWindowComesBackAsItWasBeforeWhereverTheProgramBringsItForward) {
    auto state = test::makeAppState();
    ui::WindowRegistry registry;
    registry.declare({QStringLiteral("help"), QStringLiteral("Quorvelle Help"), QSize(680, 460),
                      [] { return new QLabel(QStringLiteral("help content")); }});
    QWidget mainWindow;
    mainWindow.resize(400, 300);
    ui::LibraryPresenter& library = ui::LibraryPresenter::of(*state);

    // window returns the widget under test, opening it first where it is not the main window, and
    // bringBack is the raising call being tested. For the two opened windows both go through
    // openWindow, so the second call has to reach the window already there: if it made another,
    // the first would stay minimized.
    const struct {
        const char* raiser;
        std::function<QWidget*()> window;
        std::function<void()> bringBack;
    } raisers[] = {
        {"a main window brought forward", [&] { return &mainWindow; }, [&] { ui::bringForward(mainWindow); }},
        {"a single window opened again", [&] { return registry.openWindow(QStringLiteral("help")); },
         [&] { registry.openWindow(QStringLiteral("help")); }},
        {"the Library window opened again",
         [&] {
             library.openWindow(LibraryTab::steps);
             return library.window();
         },
         [&] { library.openWindow(LibraryTab::steps); }},
    };
    const struct {
        const char* name;
        Qt::WindowStates before;
    } states[] = {
        {"maximized", Qt::WindowMaximized},
        {"full screen", Qt::WindowFullScreen},
        {"normal", Qt::WindowNoState},
    };
    for (const auto& raiser : raisers) {
        for (const auto& from : states) {
            SCOPED_TRACE(std::string(raiser.raiser) + ", minimized while " + from.name);
            QWidget* window = raiser.window();
            ASSERT_NE(window, nullptr);
            window->show();
            window->setWindowState(from.before);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            // Or-ing keeps the earlier flag: a maximized window is now maximized and minimized at
            // once, and bringing it back has to clear only the second.
            window->setWindowState(window->windowState() | Qt::WindowMinimized);
            ASSERT_TRUE(window->isMinimized());

            raiser.bringBack();
            // The window system may apply the change later, so the test waits for it before
            // comparing the whole state.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); }));
            EXPECT_EQ(window->windowState(), from.before);
            EXPECT_TRUE(window->isVisible());
            window->setWindowState(Qt::WindowNoState);
        }
    }
}

} // namespace
} // namespace quorvelle
