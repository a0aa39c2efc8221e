#include "ui/kit/Style.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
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

TEST(Style, ContrastRatiosAreTheRelativeLuminanceRatios) {
    EXPECT_NEAR(ui::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ui::contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(ui::contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01); // the 4.5:1 grey
}

// The status colours stay readable on the selection highlight of the pinned style, light and dark,
// and on the highlights of the common desktops' palettes.
TEST(Style, StatusTonesOnTheSelectionKeepReadableContrastWithTheHighlight) {
    const QPalette fusion = QApplication::style()->standardPalette();
    QPalette dark = fusion;
    dark.setColor(QPalette::Window, QColor(0x2a, 0x2a, 0x2a));
    dark.setColor(QPalette::WindowText, Qt::white);
    struct Desktop {
        const char* name;
        QPalette palette;
        QColor highlight;
    };
    const Desktop desktops[] = {
        {"Fusion", fusion, fusion.color(QPalette::Highlight)},
        {"Fusion, dark window", dark, fusion.color(QPalette::Highlight)},
        {"Breeze", fusion, QColor(0x3d, 0xae, 0xe9)},
        {"Adwaita", fusion, QColor(0x35, 0x84, 0xe4)},
        {"dark navy", dark, QColor(0x1a, 0x3a, 0x6e)},
        {"pale", fusion, QColor(0xcc, 0xe4, 0xf7)},
    };
    for (const Desktop& desktop : desktops) {
        QPalette palette = desktop.palette;
        palette.setColor(QPalette::Highlight, desktop.highlight);
        for (const ui::Tone tone : {ui::Tone::completed, ui::Tone::failed, ui::Tone::warning,
                                    ui::Tone::accent, ui::Tone::informative}) {
            SCOPED_TRACE(std::string(desktop.name) + " tone " + std::to_string(int(tone)));
            const QColor shown = ui::toneColour(tone, palette, ui::Surface::selection);
            EXPECT_GE(ui::contrastRatio(shown, desktop.highlight), ui::readableContrast);
            EXPECT_EQ(ui::toneColour(tone, palette, ui::Surface::window), ui::toneColour(tone, palette));
        }
    }
}

// Disabled, a toned label draws in the disabled text colour, as the controls beside it do.
TEST(Style, AToneFollowsTheWidgetIntoItsDisabledLook) {
    for (const ui::Tone tone : {ui::Tone::primary, ui::Tone::secondary, ui::Tone::failed}) {
        QWidget parent;
        auto* label = new QLabel(QStringLiteral("Quality"), &parent);
        ui::applyTone(*label, tone);
        const QColor enabled = label->palette().color(QPalette::WindowText);
        parent.setEnabled(false);
        const QColor disabled = label->palette().color(QPalette::WindowText);
        EXPECT_NE(disabled, enabled) << int(tone);
        EXPECT_EQ(disabled.rgb(),
                  QApplication::palette().color(QPalette::Disabled, QPalette::WindowText).rgb())
            << int(tone);
    }
}

} // namespace
} // namespace quorvelle
