#include "ui/kit/Style.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(Style, TheLabelHierarchyFadesAndToningAgainDoesNotFadeTwice) {
    const QPalette palette = QApplication::palette();
    const qreal secondary = ui::toneColour(ui::Tone::secondary, palette).alphaF();
    const qreal tertiary = ui::toneColour(ui::Tone::tertiary, palette).alphaF();
    const qreal quaternary = ui::toneColour(ui::Tone::quaternary, palette).alphaF();
    EXPECT_GT(1.0, secondary);
    EXPECT_GT(secondary, tertiary);
    EXPECT_GT(tertiary, quaternary);

    QLabel label(QStringLiteral("caption"));
    ui::applyTone(label, ui::Tone::secondary);
    const QColor once = label.palette().color(QPalette::WindowText);
    ui::applyTone(label, ui::Tone::secondary);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), once);
}

TEST(Style, TextStylesScaleWithTheApplicationFont) {
    const qreal body = ui::textFont(ui::TextStyle::body).pointSizeF();
    EXPECT_DOUBLE_EQ(body, QApplication::font().pointSizeF());
    EXPECT_LT(ui::textFont(ui::TextStyle::caption2).pointSizeF(),
              ui::textFont(ui::TextStyle::caption).pointSizeF());
    EXPECT_LT(ui::textFont(ui::TextStyle::caption).pointSizeF(), body);
    EXPECT_GT(ui::textFont(ui::TextStyle::title).pointSizeF(), body);
    EXPECT_EQ(ui::textFont(ui::TextStyle::headline).weight(), QFont::DemiBold);
}

} // namespace
} // namespace quorvelle
