/*
 * Checks the badge at two levels: the colours its static look gives for a style and palette, and
 * the size and pixels of the circle it draws. Expected colours come from the application palette
 * through the same tone and contrast helpers, so no fixed colour is written down here. Drawing
 * goes through the static paint onto a small transparent image, so no window has to be shown.
 */
#include "ui/steps/StepNumberBadge.h"

#include "ui/kit/Style.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

using Style = StepNumberBadge::Style;

// Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.2 gives 0.1.
QColor faded(QColor colour, qreal alpha) {
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

TEST(StepNumberBadge, EachStyleHasItsLook) {
    const QPalette palette = QApplication::palette();
    const QColor primary = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    const struct {
        const char* name;
        Style style;
        // Written as fill, outline, number. Each row sets one of the first two and leaves the
        // other nullopt.
        StepNumberBadge::Look look;
    } cases[] = {
        {"header, used", Style::headerUsed, {faded(primary, 0.7), std::nullopt, window}},
        {"header, unused or off", Style::headerUnused, {faded(primary, 0.2), std::nullopt, window}},
        {"runs",
         Style::runs,
         {palette.color(QPalette::Highlight), std::nullopt,
          readableColour(Qt::white, {palette.color(QPalette::Highlight)})}},
        {"skips or off",
         Style::skips,
         {std::nullopt, toneColour(Tone::quaternary, palette), toneColour(Tone::tertiary, palette)}},
        {"cannot",
         Style::cannot,
         {toneColour(Tone::warning, palette), std::nullopt,
          readableColour(Qt::white, {toneColour(Tone::warning, palette)})}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(StepNumberBadge::look(row.style, palette), row.look);
    }
    // A filled circle's number is readable on it; on a selected row an outlined one's on the highlight.
    for (const Style style : {Style::runs, Style::cannot}) {
        const StepNumberBadge::Look look = StepNumberBadge::look(style, palette);
        // Dereferencing the fill is valid only because the loop holds filled styles; skips has
        // none.
        EXPECT_GE(contrastRatio(look.number, *look.fill), readableContrast);
    }
    // A selected row writes in the highlighted text colour, which this copied palette puts in
    // place of the ordinary one. The number is laid over the highlight first, since the contrast
    // of a translucent colour depends on what lies beneath.
    QPalette selected = palette;
    selected.setColor(QPalette::WindowText, palette.color(QPalette::HighlightedText));
    EXPECT_GE(
        contrastRatio(composited(StepNumberBadge::look(Style::skips, selected, Surface::selection).number,
                                 palette.color(QPalette::Highlight)),
                      palette.color(QPalette::Highlight)),
        readableContrast);
    EXPECT_EQ(StepNumberBadge::headerStyle(true), Style::headerUsed);
    EXPECT_EQ(StepNumberBadge::headerStyle(false), Style::headerUnused);
}

// One circle of 15 points whatever the number; a filled style fills it and an outlined one does not.
TEST(StepNumberBadge, TheCircleKeepsItsSizeForTwoDigits) {
    const QPalette palette = QApplication::palette();
    for (const int number : {1, 9, 12}) {
        SCOPED_TRACE(number);
        StepNumberBadge badge(number, Style::runs);
        EXPECT_EQ(badge.size(), QSize(15, 15));
        EXPECT_EQ(badge.sizeHint(), QSize(15, 15));
    }
    const auto pixelAt = [&](Style style, QPoint point) {
        QImage image(15, 15, QImage::Format_ARGB32_Premultiplied);
        // Pixels the badge leaves alone keep alpha 0, which the last two checks rely on.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        StepNumberBadge::paint(painter, QRectF(0, 0, 15, 15), 1, style, palette);
        painter.end();
        return image.pixelColor(point);
    };
    // Left of the digit, inside the circle.
    EXPECT_EQ(pixelAt(Style::cannot, {2, 7}), toneColour(Tone::warning, palette));
    EXPECT_EQ(pixelAt(Style::skips, {3, 7}).alpha(), 0) << "an outlined badge is empty inside";
    // The corner pixel's middle is about 9.9 from the centre at 7.5, 7.5, beyond the radius of
    // 7.5.
    EXPECT_EQ(pixelAt(Style::runs, {0, 0}).alpha(), 0) << "outside the circle";
}

} // namespace
} // namespace quorvelle::ui
