#include "CompareTesting.h"
#include "ScriptedServices.h"
#include "state/settings/OnboardingState.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/menus/AppCommands.h"
#include "ui/workbench/FileListTable.h"

#include <QAction>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

// The window keeps the open flag itself, so the main window's command and the file list's Space
// open and close the real comparison window by it.
TEST(CompareWindowInMainWindow, TheMenuCommandAndTheFileListsSpaceOpenAndCloseIt) {
    CompareWorld world;
    world.state->onboarding().setPresented(false);
    ScriptedServices services;
    ui::MainWindowRegistry mainWindows;
    ui::MainWindowView main(*world.state, services.services(), world.windows, mainWindows);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    world.queue({"a.jpg", "b.jpg"}, {{resizeToWidth(32)}});
    world.select({1});
    QAction& command = *main.commands().action(QStringLiteral("beforeAndAfter"));
    const auto settle = [&] {
        QCoreApplication::processEvents();
        main.commands().refresh();
    };
    settle();
    EXPECT_EQ(test::shownText(command), QStringLiteral("Show Before and After"));

    command.trigger();
    ASSERT_NE(world.compare(), nullptr);
    EXPECT_TRUE(world.window()->isVisible());
    EXPECT_TRUE(world.state->isPreviewOpen());
    EXPECT_EQ(world.compare()->subtitleLabel()->text(), QStringLiteral("2 of 2"));
    settle();
    EXPECT_EQ(test::shownText(command), QStringLiteral("Hide Before and After"));
    command.trigger();
    EXPECT_FALSE(world.window()->isVisible());
    EXPECT_FALSE(world.state->isPreviewOpen());
    settle();
    EXPECT_EQ(test::shownText(command), QStringLiteral("Show Before and After"));

    // Space in the file list opens it on the selected file; Space in the window closes it.
    auto* table = main.findChild<ui::FileListTable*>();
    ASSERT_NE(table, nullptr);
    QTest::keyClick(table, Qt::Key_Space);
    ASSERT_TRUE(world.window()->isVisible());
    EXPECT_TRUE(world.state->isPreviewOpen());
    QTest::keyClick(world.compare(), Qt::Key_Space);
    EXPECT_FALSE(world.window()->isVisible());
    EXPECT_FALSE(world.state->isPreviewOpen());
}

} // namespace
} // namespace quorvelle::test
