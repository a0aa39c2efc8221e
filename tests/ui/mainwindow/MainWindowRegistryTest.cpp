/*
 * Checks that the registry lists the windows that are shown or minimized, in the order they were
 * added.
 */
#include "ui/mainwindow/MainWindowRegistry.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace quorvelle {
namespace {

TEST(MainWindowRegistry, ListsShownAndMinimizedWindowsInRegistrationOrder) {
    ui::MainWindowRegistry registry;
    EXPECT_TRUE(registry.visibleMainWindows().isEmpty());

    auto first = std::make_unique<QWidget>();
    auto second = std::make_unique<QWidget>();
    auto closed = std::make_unique<QWidget>();
    // Added second before first but shown the other way round, so the expected list can only come
    // from the order of adding.
    registry.add(second.get());
    registry.add(first.get());
    registry.add(closed.get());
    registry.add(second.get()); // again: no second entry
    first->show();
    second->show();
    closed->show();
    // This widget is closed but not destroyed, so its absence from the list comes from closing
    // alone.
    closed->close();
    EXPECT_EQ(registry.visibleMainWindows(), (QList<QWidget*>{second.get(), first.get()}));

    second->showMinimized();
    EXPECT_EQ(registry.visibleMainWindows(), (QList<QWidget*>{second.get(), first.get()}));

    second.reset(); // destroyed windows leave by themselves
    EXPECT_EQ(registry.visibleMainWindows(), QList<QWidget*>{first.get()});
}

} // namespace
} // namespace quorvelle
