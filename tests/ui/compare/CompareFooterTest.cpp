/*
 * Checks what the comparison footer shows and speaks: first the static functions that build its
 * styled text and labels, which need no widget, then one column drawn into images at several
 * widths, where comparing pixels tells whether a line was cut.
 */
#include "ui/compare/CompareFooter.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quorvelle::ui {
namespace {

TEST(CompareFooter, TheResultsLineAndLabelCarryTheSizeChangeOnlyWhenThereIsOne) {
    const QString summary = QStringLiteral("WebP \u00B7 32\u00D724 \u00B7 138 bytes");
    const QString spoken = QStringLiteral("WebP, 32 by 24, 138 bytes");
    struct Row {
        std::string name;
        // Empty when there is no change to tell; then the separator and the last run are left out
        // as well, and the label ends after the spoken summary.
        QString comparison;
        // Chooses only the tone of the last run, completed or secondary; its weight and the
        // separator stay the same.
        bool isSmaller;
        StyledText detail;
        QString label;
    };
    const std::vector<Row> rows{
        {"no size change", {}, false, {{summary, Tone::secondary}}, QStringLiteral("Result, ") + spoken},
        {"smaller, in green",
         QStringLiteral("74% smaller"),
         true,
         {{summary, Tone::secondary},
          {QStringLiteral(" \u00B7 "), Tone::secondary},
          {QStringLiteral("74% smaller"), Tone::completed, QFont::DemiBold}},
         QStringLiteral("Result, ") + spoken + QStringLiteral(", 74% smaller")},
        {"larger, in grey",
         QStringLiteral("12% larger"),
         false,
         {{summary, Tone::secondary},
          {QStringLiteral(" \u00B7 "), Tone::secondary},
          {QStringLiteral("12% larger"), Tone::secondary, QFont::DemiBold}},
         QStringLiteral("Result, ") + spoken + QStringLiteral(", 12% larger")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CompareFooter::resultDetail(summary, row.comparison, row.isSmaller), row.detail);
        // The label is given no flag for smaller: its words alone carry what the colour shows,
        // joined by a comma where the drawn line has a dot.
        EXPECT_EQ(CompareFooter::resultLabel(spoken, row.comparison), row.label);
    }
    EXPECT_EQ(CompareFooter::originalLabel(QStringLiteral("JPEG, 64 by 48, 535 bytes")),
              QStringLiteral("Original, JPEG, 64 by 48, 535 bytes"));
}

// A column given just the width it asks for shows its lines whole; given less, it keeps them on one
// line each, cut short, and asks for no width of its own.
TEST(CompareFooter, AColumnKeepsEachLineToOneLine) {
    CompareFooterColumn column(QStringLiteral("Original"), Qt::AlignLeft);
    column.setDetail({{QStringLiteral("JPEG \u00B7 64\u00D748 \u00B7 535 bytes"), Tone::secondary}},
                     QStringLiteral("Original, JPEG, 64 by 48, 535 bytes"));
    EXPECT_EQ(column.accessibleName(), QStringLiteral("Original, JPEG, 64 by 48, 535 bytes"));
    // No minimum width lets a layout squeeze the column below its text, while the height holds
    // firm.
    EXPECT_EQ(column.minimumSizeHint().width(), 0);
    EXPECT_EQ(column.minimumSizeHint().height(), column.sizeHint().height());

    const QSize fitting = column.sizeHint();
    column.resize(fitting);
    const QImage exact = column.grab().toImage();
    // With 80 to spare nothing needs cutting, so this picture, cropped back, is the measure: a
    // line shortened at its own width would differ from it.
    column.resize(fitting.width() + 80, fitting.height());
    const QImage roomy = column.grab().toImage().copy(QRect(QPoint(0, 0), fitting));
    EXPECT_EQ(exact, roomy) << "nothing cut at its own width";

    column.resize(fitting.width() / 2, fitting.height());
    const QImage narrow = column.grab().toImage();
    // A line merely clipped at the edge would equal this crop of the whole one; the difference
    // shows that the text itself was shortened to fit.
    EXPECT_NE(narrow, roomy.copy(QRect(0, 0, fitting.width() / 2, fitting.height())));
    EXPECT_EQ(column.height(), fitting.height());
}

} // namespace
} // namespace quorvelle::ui
