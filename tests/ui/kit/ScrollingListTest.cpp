/*
 * Puts 60 lines into a scrolling list inside a sheet fixed at 420 by 260, and checks that the
 * sheet keeps its size, no line is lost and the end can be reached.
 */
#include "ui/kit/ScrollingList.h"

#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(ScrollingList, AFixedSizeSheetScrollsALongListInsteadOfCuttingItOff) {
    QStringList lines;
    for (int n = 1; n <= 60; ++n)
        lines << QStringLiteral("Step %1 uses a setting this version reads differently.").arg(n);
    QDialog sheet;
    auto* layout = new QVBoxLayout(&sheet);
    layout->addWidget(new QLabel(QStringLiteral("Import Recipe")));
    QScrollArea* list = ui::makeScrollingList(lines, &sheet);
    layout->addWidget(list);
    sheet.setFixedSize(420, 260);
    sheet.show();

    EXPECT_EQ(sheet.size(), QSize(420, 260));
    EXPECT_LE(list->geometry().bottom(), sheet.height());
    // A scroll bar maximum above 0 means the content is taller than the viewport.
    EXPECT_GT(list->verticalScrollBar()->maximum(), 0) << "the list scrolls";
    QStringList shown;
    // findChildren() returns siblings in child order, so comparing the lists checks the sequence
    // as well as the texts.
    for (QLabel* label : list->widget()->findChildren<QLabel*>())
        shown << label->text();
    EXPECT_EQ(shown, lines) << "every line is there, in order";

    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QLabel* last = list->widget()->findChildren<QLabel*>().constLast();
    // This is the label's bottom pixel row in viewport coordinates. With the bar at its maximum, a
    // larger y than the viewport's height would leave the last line cut off for good.
    const QPoint inViewport = last->mapTo(list->viewport(), QPoint(0, last->height() - 1));
    EXPECT_LE(inViewport.y(), list->viewport()->height()) << "the last line can be scrolled into view";
}

} // namespace
} // namespace quorvelle
