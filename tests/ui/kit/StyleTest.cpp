/*
 * Checks tones, fonts and contrast figures against several light and dark palettes instead of one
 * fixed look. A tone's colour can be translucent, so the broad background test blends it onto the
 * colour beneath with composited() before it measures contrastRatio(). testedPalettes() feeds that
 * test and the Library symbol test, and hueOf() shows whether a colour adjusted for contrast still
 * belongs to its family. The loops set SCOPED_TRACE so that a failure names its palette and tone
 * or family.
 */
#include "ui/kit/Style.h"

#include "ui/library/LibrarySymbol.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(Style, TheLabelHierarchyFadesAndToningAgainDoesNotFadeTwice) {
    const QPalette palette = QApplication::palette();
    // The hierarchy is expressed through opacity, so the alphas are compared and not the colours.
    const qreal secondary = ui::toneColour(ui::Tone::secondary, palette).alphaF();
    const qreal tertiary = ui::toneColour(ui::Tone::tertiary, palette).alphaF();
    const qreal quaternary = ui::toneColour(ui::Tone::quaternary, palette).alphaF();
    EXPECT_GT(1.0, secondary);
    // Tertiary fades no further than readable text allows, which may be as far as secondary does.
    EXPECT_GE(secondary, tertiary);
    EXPECT_GT(tertiary, quaternary);

    QLabel label(QStringLiteral("caption"));
    ui::applyTone(label, ui::Tone::secondary);
    const QColor once = label.palette().color(QPalette::WindowText);
    // This call starts from a palette that is already faded; taking that colour as the base would
    // lower its alpha again and change the result.
    ui::applyTone(label, ui::Tone::secondary);
    EXPECT_EQ(label.palette().color(QPalette::WindowText), once);
}

TEST(Style, TextStylesScaleWithTheApplicationFont) {
    // Sizes are compared with each other and with the application font, never with fixed numbers,
    // so the test holds for different default fonts.
    const qreal body = ui::textFont(ui::TextStyle::body).pointSizeF();
    EXPECT_DOUBLE_EQ(body, QApplication::font().pointSizeF());
    EXPECT_LT(ui::textFont(ui::TextStyle::caption2).pointSizeF(),
              ui::textFont(ui::TextStyle::caption).pointSizeF());
    EXPECT_LT(ui::textFont(ui::TextStyle::caption).pointSizeF(), body);
    EXPECT_GT(ui::textFont(ui::TextStyle::title).pointSizeF(), body);
    EXPECT_EQ(ui::textFont(ui::TextStyle::headline).weight(), QFont::DemiBold);
}

TEST(Style, ContrastRatiosAreTheRelativeLuminanceRatios) {
    // The ratio is (lighter + 0.05) / (darker + 0.05) over relative luminance. Black and white
    // give 1.05 / 0.05 = 21 and equal colours give 1. The grey 0x76 has a luminance of about
    // 0.181, so it gives 1.05 / 0.231, about 4.54.
    EXPECT_NEAR(ui::contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ui::contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(ui::contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01); // the 4.5:1 grey
}

// The status colours stay readable on the selection highlight of the pinned style, light and dark,
// and on the highlights of the common desktops' palettes.
TEST(Style, StatusTonesOnTheSelectionKeepReadableContrastWithTheHighlight) {
    const QPalette fusion = QApplication::style()->standardPalette();
    // Only Window and WindowText turn dark; the highlight is set for each desktop in the loop.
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
        // toneColour() sees the highlight only through the palette, so it has to be stored there
        // before the contrast with that same colour is measured.
        palette.setColor(QPalette::Highlight, desktop.highlight);
        for (const ui::Tone tone : {ui::Tone::completed, ui::Tone::failed, ui::Tone::warning,
                                    ui::Tone::accent, ui::Tone::informative}) {
            SCOPED_TRACE(std::string(desktop.name) + " tone " + std::to_string(int(tone)));
            const QColor shown = ui::toneColour(tone, palette, ui::Surface::selection);
            EXPECT_GE(ui::contrastRatio(shown, desktop.highlight), ui::readableContrast);
            // The window is the default surface, so calls that leave the argument out ask for the
            // colour on a window.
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
        // The parent is disabled, not the label, so the label has to pick up the state by
        // inheritance. QWidget::palette() selects the colour group for the widget's current state,
        // which is why the same lookup can now give another colour.
        parent.setEnabled(false);
        const QColor disabled = label->palette().color(QPalette::WindowText);
        EXPECT_NE(disabled, enabled) << int(tone);
        // rgb() leaves alpha out of the comparison, so a disabled tone may still be faded as long
        // as its base colour is the palette's disabled text.
        EXPECT_EQ(disabled.rgb(),
                  QApplication::palette().color(QPalette::Disabled, QPalette::WindowText).rgb())
            << int(tone);
    }
}

// Palettes the program meets: Fusion's light one, and dark ones as a KDE colour scheme, GTK's
// Adwaita:dark and qt6ct's "darker" give them (the last with its light alternate rows).
struct NamedPalette {
    const char* name;
    QPalette palette;
};

QPalette darkPalette(QColor window, QColor base, QColor alternate, QColor text, QColor highlight,
                     QColor highlightedText, QColor link) {
    QPalette palette = QApplication::style()->standardPalette();
    // The Disabled group keeps the standard palette's colours. Active and Inactive get the same
    // ones, so a lookup does not depend on whether a window has the focus.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::AlternateBase, alternate);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, highlightedText);
        palette.setColor(group, QPalette::Link, link);
    }
    return palette;
}

// Built at each call because QApplication::style() needs a running application, which static
// initialisation would come before.
std::vector<NamedPalette> testedPalettes() {
    return {
        {"Fusion", QApplication::style()->standardPalette()},
        {"Breeze Dark",
         darkPalette(QColor(0x31, 0x36, 0x3b), QColor(0x1b, 0x1e, 0x20), QColor(0x23, 0x26, 0x29),
                     QColor(0xfc, 0xfc, 0xfc), QColor(0x3d, 0xae, 0xe9), QColor(0xfc, 0xfc, 0xfc),
                     QColor(0x1d, 0x99, 0xf3))},
        {"Adwaita dark", darkPalette(QColor(0x35, 0x35, 0x35), QColor(0x2d, 0x2d, 0x2d),
                                     QColor(0x3a, 0x3a, 0x3a), QColor(0xee, 0xee, 0xec),
                                     QColor(0x15, 0x53, 0x9e), Qt::white, QColor(0x1b, 0x6a, 0xcb))},
        {"qt6ct darker", darkPalette(QColor(0x42, 0x42, 0x42), QColor(0x2b, 0x2b, 0x2b),
                                     QColor(0x6e, 0x6e, 0x6e), QColor(0xf0, 0xf0, 0xf0),
                                     QColor(0x30, 0x8c, 0xc6), Qt::white, QColor(0x55, 0x86, 0xdb))},
    };
}

// Gives degrees from 0 up to 360. A grey has no hue: hueF() is then -1 and the result -360, which
// fails the comparisons with real hues below.
double hueOf(const QColor& colour) {
    return colour.toHsv().hueF() * 360;
}

// Every text tone keeps 4.5:1 with each row background (Base, AlternateBase) and the window, and on a
// selected row with the highlight; the status colours keep their hue while they do.
TEST(Style, EveryToneIsReadableOnEveryBackgroundOfLightAndDarkPalettes) {
    // A negative hue switches off the hue check in the loop. The accent has one too, so it is held
    // to contrast alone.
    const struct {
        ui::Tone tone;
        const char* name;
        double hue; // the designed colour's, for a status colour; negative for the label hierarchy
    } tones[] = {
        {ui::Tone::secondary, "secondary", -1},  {ui::Tone::tertiary, "tertiary", -1},
        {ui::Tone::completed, "completed", 134}, {ui::Tone::failed, "failed", 3},
        {ui::Tone::warning, "warning", 35},      {ui::Tone::informative, "informative", 211},
        {ui::Tone::accent, "accent", -1},
    };
    for (const NamedPalette& named : testedPalettes()) {
        // A selected row draws its texts from the selection's text colour, as the file list does.
        QPalette selected = named.palette;
        selected.setColor(QPalette::WindowText, named.palette.color(QPalette::HighlightedText));
        const struct {
            const char* name;
            QPalette::ColorRole role;
            // A reference, so each entry points at named.palette or selected; both live as long as
            // the array does.
            const QPalette& palette;
            ui::Surface surface;
        } backgrounds[] = {
            {"Window", QPalette::Window, named.palette, ui::Surface::window},
            {"Base", QPalette::Base, named.palette, ui::Surface::window},
            {"AlternateBase", QPalette::AlternateBase, named.palette, ui::Surface::window},
            {"Highlight", QPalette::Highlight, selected, ui::Surface::selection},
        };
        for (const auto& tone : tones)
            for (const auto& background : backgrounds) {
                SCOPED_TRACE(std::string(named.name) + ", " + tone.name + " on " + background.name);
                // Reading from named.palette is right for the selected row as well, since selected
                // differs from it only in WindowText.
                const QColor under = named.palette.color(background.role);
                // What counts is the colour as painted. Black at 60% opacity on white, for
                // instance, appears as the grey 0x66, and the contrast of that grey is what a
                // reader gets.
                const QColor shown =
                    ui::composited(ui::toneColour(tone.tone, background.palette, background.surface), under);
                EXPECT_GE(ui::contrastRatio(shown, under), ui::readableContrast)
                    << shown.name().toStdString();
                if (tone.hue >= 0) {
                    // The tolerance is in degrees: warning, designed at 35, may land between 29
                    // and 41 after it is lightened or darkened for contrast.
                    EXPECT_NEAR(hueOf(shown), tone.hue, 6) << shown.name().toStdString();
                }
            }
        // The selection's own text, and the theme's links where the window shows them.
        SCOPED_TRACE(named.name);
        const QColor highlight = named.palette.color(QPalette::Highlight);
        EXPECT_GE(
            ui::contrastRatio(ui::toneColour(ui::Tone::primary, selected, ui::Surface::selection), highlight),
            ui::readableContrast);
        // readableLinkColour() is given the palette but no background, so its one colour has to be
        // readable on both.
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base})
            EXPECT_GE(ui::contrastRatio(ui::readableLinkColour(named.palette), named.palette.color(role)),
                      ui::readableContrast);
    }
}

// The Library's step symbols, each in its family's colour, stand out from their tiles (3:1) in light and
// dark palettes, and keep the family's hue.
TEST(Style, TheLibrarysFamilySymbolsStandOutFromTheirTiles) {
    for (const NamedPalette& named : testedPalettes())
        for (const StepFamily family : {StepFamily::images, StepFamily::pdf, StepFamily::video,
                                        StepFamily::audio, StepFamily::anyFile}) {
            SCOPED_TRACE(std::string(named.name) + " family " + std::to_string(int(family)));
            const QColor designed = ui::libraryFamilyColour(family, named.palette);
            // The symbol colour is chosen without knowing the row's background, so one colour must
            // stand out from all three tiles below.
            const QColor symbol = ui::librarySymbolColour(family, named.palette);
            QColor tileFill = designed;
            // The tile is the family's colour at 13% opacity over the background. On white, a
            // channel that is 0 in the family's colour ends up at about 0.87 × 255 = 222, so the
            // tile is a pale tint.
            tileFill.setAlphaF(0.13);
            for (const QPalette::ColorRole role :
                 {QPalette::Window, QPalette::Base, QPalette::AlternateBase}) {
                const QColor tile = ui::composited(tileFill, named.palette.color(role));
                EXPECT_GE(ui::contrastRatio(symbol, tile), ui::symbolContrast) << symbol.name().toStdString();
            }
            // For anyFile only the contrast is checked, not the hue.
            if (family != StepFamily::anyFile) {
                EXPECT_NEAR(hueOf(symbol), hueOf(designed), 6);
            }
        }
}

} // namespace
} // namespace quorvelle
