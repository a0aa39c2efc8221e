/*
 * Checks where the Library popup goes, first as plain arithmetic on rectangles with no window
 * involved, then with a real popover opened from a window near the bottom of the screen. The popup
 * prefers the place under its button, then the place above it, and otherwise is moved until it
 * fits the free area. The first test needs no app state; the second uses the fixture's host window
 * and step panel.
 */
#include "ui/library/LibraryPopupPlacement.h"

#include "LibraryTesting.h"

#include <QScreen>
#include <QStackedWidget>
#include <QWindow>

namespace quorvelle {
namespace {

TEST(LibraryPopupPlacement, ThePopupLiesWholeOnTheScreen) {
    const QSize popup(680, 560);
    const QRect laptop(0, 0, 1366, 768);
    const QRect laptopUnderAPanel(0, 27, 1366, 741);
    // With the button at x 600, 28 wide, its centre is 614 and the left edge 614 - 340 = 274; the
    // top is 80 + 24 = 104. From y 700 it goes above: 700 - 560 = 140. From y 288 neither side has
    // 560 free, so the top is 768 - 560 = 208.
    const struct {
        const char* where;
        QRect button;
        QRect available;
        QPoint topLeft;
    } cases[] = {
        {"room below: under the button, centred on it", {600, 80, 28, 24}, laptop, {274, 104}},
        {"room above only: just above the button", {600, 700, 28, 24}, laptop, {274, 140}},
        {"window at its smallest at the screen's bottom: moved up to the bottom edge",
         {600, 288, 28, 24},
         laptop,
         {274, 208}},
        {"under a top panel: never above the free area", {600, 400, 28, 24}, laptopUnderAPanel, {274, 208}},
        {"at the right edge: moved left", {1340, 80, 20, 24}, laptop, {686, 104}},
        {"at the left edge: moved right", {4, 80, 20, 24}, laptop, {0, 104}},
        {"on a second screen to the right", {1370, 900, 28, 24}, {1366, 0, 1920, 1080}, {1366, 340}},
        {"a screen smaller than the popup: its top left corner on it",
         {300, 300, 28, 24},
         {0, 0, 640, 480},
         {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const QRect frame = ui::libraryPopupFrame(c.button, popup, c.available);
        EXPECT_EQ(frame.topLeft(), c.topLeft);
        EXPECT_EQ(frame.size(), popup);
        // A popup larger than the free area cannot lie inside it, so the last case is checked by
        // its corner and size alone.
        if (c.available.width() >= popup.width() && c.available.height() >= popup.height()) {
            EXPECT_TRUE(c.available.contains(frame));
        }
    }
}

class LibraryPopupOnScreenTest : public test::LibraryTest {};

TEST_F(LibraryPopupOnScreenTest, AWindowLowOnTheScreenOpensThePopupWithItsBarOnTheScreen) {
    ui::StepPanel& shown = showPanel();
    const QRect screen = host->screen()->availableGeometry();
    ASSERT_LT(screen.height(), 560 * 2) << "a screen with no room for the popup under a low button";
    // The window's top is 300 pixels above the screen's bottom, so a popup 560 high cannot fit
    // under a button inside it.
    const QPoint low(screen.left() + 20, screen.bottom() - 300);
    host->move(low);
    // The window system may carry out the move later, and the popup's place depends on where the
    // button really is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->pos() == low; }));

    ui::LibraryPopover& popover = openPopover();
    // geometry() leaves out the window frame, so its margins are added to test all that is drawn.
    const QRect drawn = popover.geometry().marginsAdded(popover.windowHandle()->frameMargins());
    EXPECT_TRUE(screen.contains(drawn)) << "the popup spans " << drawn.top() << " to " << drawn.bottom()
                                        << " on a screen to " << screen.bottom();
    // The bar shows once a step is picked.
    QTest::keyClick(popover.searchField(), Qt::Key_Down);
    QWidget* bar = popover.bottomBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_TRUE(screen.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()))) << "its bar in reach";
    const QRect button(shown.addButton()->mapToGlobal(QPoint(0, 0)), shown.addButton()->size());
    EXPECT_LE(popover.geometry().left(), button.center().x()) << "still over the button sideways";
    EXPECT_GE(popover.geometry().right(), button.center().x());
}

} // namespace
} // namespace quorvelle
