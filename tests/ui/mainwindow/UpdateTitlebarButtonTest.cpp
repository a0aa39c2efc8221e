/*
 * Drives the update button that a version string puts into a window's menu bar. A version creates
 * the button, a later version rewrites its tooltip and accessible name in place, and no version
 * removes it, after which a new version brings a button back. The fixture shows a real window with
 * one menu, so placement and clicks are tested on a laid-out bar.
 */
#include "ui/mainwindow/UpdateTitlebarButton.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

class UpdateTitlebarButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(900, 540);
        window.menuBar()->addMenu(QStringLiteral("File"));
        window.show();
    }
    int buttonsInWindow() const { return static_cast<int>(window.findChildren<ui::UpdateButton*>().size()); }

    QMainWindow window;
    // Takes the window by reference, so it is declared after it and destroyed before it.
    ui::UpdateTitlebarButton accessory{window};
};

TEST_F(UpdateTitlebarButtonTest, FollowsTheAvailableVersion) {
    EXPECT_EQ(accessory.button(), nullptr);
    EXPECT_EQ(buttonsInWindow(), 0);

    accessory.setVersion(QStringLiteral("1.4"));
    ui::UpdateButton* button = accessory.button();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Update Available"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Quorvelle 1.4 is available."));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Update available: Quorvelle 1.4"));

    accessory.setVersion(QStringLiteral("1.5"));
    EXPECT_EQ(accessory.button(), button) << "a newer version updates the one button";
    EXPECT_EQ(buttonsInWindow(), 1);
    EXPECT_EQ(button->text(), QStringLiteral("Update Available"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Quorvelle 1.5 is available."));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Update available: Quorvelle 1.5"));

    accessory.setVersion(std::nullopt);
    EXPECT_EQ(accessory.button(), nullptr);
    // The accessor is null at once, but the widget may stay among the window's children until the
    // event loop turns, so the count is polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return buttonsInWindow() == 0; })) << buttonsInWindow();
    EXPECT_EQ(window.menuBar()->cornerWidget(Qt::TopRightCorner), nullptr);

    accessory.setVersion(QStringLiteral("1.6"));
    ASSERT_NE(accessory.button(), nullptr);
    EXPECT_EQ(accessory.button()->toolTip(), QStringLiteral("Quorvelle 1.6 is available."));
}

TEST_F(UpdateTitlebarButtonTest, SitsAtTheTrailingEndOfTheBar) {
    accessory.setVersion(QStringLiteral("2.0"));
    ui::UpdateButton* button = accessory.button();
    ASSERT_NE(button, nullptr);
    QMenuBar* bar = window.menuBar();
    const QRect inBar(button->mapTo(bar, QPoint(0, 0)), button->size());
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: in a bar 900 wide,
    // a button whose right() is 889 leaves 900 - 889 - 1 = 10 free pixels.
    EXPECT_EQ(bar->width() - inBar.right() - 1, 10);
    EXPECT_GE(inBar.top(), 0);
    EXPECT_LE(inBar.bottom(), bar->height() - 1);
    EXPECT_GE(button->width(), button->sizeHint().width());
}

TEST_F(UpdateTitlebarButtonTest, PressingRunsTheActionSetLast) {
    accessory.setVersion(QStringLiteral("2.0"));
    QTest::mouseClick(accessory.button(), Qt::LeftButton); // the default action does nothing
    int first = 0;
    int second = 0;
    accessory.setAction([&] { ++first; });
    QTest::mouseClick(accessory.button(), Qt::LeftButton);
    accessory.setAction([&] { ++second; });
    QTest::mouseClick(accessory.button(), Qt::LeftButton);
    // Still 1 after the later press, so a new action replaces the earlier one and is not added to
    // it.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

} // namespace
} // namespace quorvelle
