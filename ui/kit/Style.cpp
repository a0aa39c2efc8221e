#include "ui/kit/Style.h"

#include <QApplication>
#include <QWidget>

namespace quorvelle::ui {
namespace {

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// Point sizes of a 13-point body text; other bodies scale them.
qreal relativeSize(TextStyle style) {
    switch (style) {
    case TextStyle::body:
    case TextStyle::headline:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::caption:
        return 10;
    case TextStyle::caption2:
        return 9.5;
    case TextStyle::title:
        return 17;
    case TextStyle::largeTitle:
        return 26;
    }
    return 13;
}

} // namespace

QColor toneColour(Tone tone, const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText);
    const bool dark = isDark(palette);
    switch (tone) {
    case Tone::primary:
        return text;
    case Tone::secondary:
        return withAlpha(text, 0.55);
    case Tone::tertiary:
        return withAlpha(text, 0.32);
    case Tone::quaternary:
        return withAlpha(text, 0.16);
    case Tone::completed:
        return dark ? QColor(0x30, 0xd1, 0x58) : QColor(0x28, 0xa7, 0x45);
    case Tone::failed:
        return dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xe0, 0x2f, 0x26);
    case Tone::warning:
        return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xf0, 0x8a, 0x00);
    case Tone::accent:
        return palette.color(QPalette::Highlight);
    case Tone::informative:
        return dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x6e, 0xe6);
    }
    return text;
}

QFont textFont(TextStyle style, QFont::Weight weight) {
    QFont font = QApplication::font();
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    font.setPointSizeF(base * relativeSize(style) / 13.0);
    font.setWeight(style == TextStyle::headline && weight == QFont::Normal ? QFont::DemiBold : weight);
    return font;
}

QFont monospacedFont(TextStyle style) {
    QFont font = textFont(style);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

void applyTone(QWidget& widget, Tone tone) {
    // From the application's palette, so toning a widget twice does not fade it twice.
    const QColor colour = toneColour(tone, QApplication::palette());
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

void applyTextStyle(QWidget& widget, TextStyle style, Tone tone, QFont::Weight weight) {
    widget.setFont(textFont(style, weight));
    applyTone(widget, tone);
}

void applyControlSize(QWidget& control, ControlSize size) {
    switch (size) {
    case ControlSize::mini:
        control.setFont(textFont(TextStyle::caption));
        return;
    case ControlSize::small:
        control.setFont(textFont(TextStyle::callout));
        return;
    case ControlSize::regular:
        break;
    }
    control.setFont(textFont(TextStyle::body));
}

} // namespace quorvelle::ui
