/*
 * Checks a label that gives up width rather than text: text() keeps the whole string while
 * shownText() shortens with the room.
 */
#include "ui/kit/OneLineLabel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

TEST(OneLineLabel, ALongTextIsCutShortInsteadOfWideningItsWindowAndShownWholeAsTheTooltip) {
    const QString text = QStringLiteral("Made by running your steps on a temporary copy of this file.");
    OneLineLabel label;
    label.setText(text);
    // A zero minimum width lets a layout squeeze the label instead of widening the window.
    EXPECT_EQ(label.minimumSizeHint().width(), 0);
    EXPECT_EQ(label.sizeHint().height(), label.minimumSizeHint().height());

    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), text) << "room enough";
    label.resize(80, label.sizeHint().height());
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << label.shownText().toStdString();
    EXPECT_LT(label.shownText().size(), text.size());
    EXPECT_EQ(label.text(), text);

    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    // Sending the help event directly takes the place of hovering and waiting out the tooltip
    // delay, and needs the label on screen first.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&label, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), text);
    QToolTip::hideText();
}

} // namespace
} // namespace quorvelle::ui
