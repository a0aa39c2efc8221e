#include "ui/kit/Style.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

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

namespace {

double relativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor toneColour(Tone tone, const QPalette& palette, Surface surface) {
    const QColor colour = toneColour(tone, palette);
    const bool coloured = tone == Tone::completed || tone == Tone::failed || tone == Tone::warning ||
                          tone == Tone::accent || tone == Tone::informative;
    if (surface == Surface::window || !coloured)
        return colour;
    const QColor background = palette.color(QPalette::Highlight);
    // Towards black or white, whichever stands out more on the highlight; one of them always keeps
    // 4.5:1, so the loop ends at the latest there.
    const QColor target =
        contrastRatio(Qt::black, background) >= contrastRatio(Qt::white, background) ? Qt::black : Qt::white;
    for (int step = 0; step <= 20; ++step) {
        const double mix = step / 20.0;
        const QColor mixed = QColor::fromRgbF(colour.redF() + (target.redF() - colour.redF()) * mix,
                                              colour.greenF() + (target.greenF() - colour.greenF()) * mix,
                                              colour.blueF() + (target.blueF() - colour.blueF()) * mix);
        if (contrastRatio(mixed, background) >= readableContrast)
            return mixed;
    }
    return target;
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
    const QPalette application = QApplication::palette();
    const QColor colour = toneColour(tone, application);
    // Disabled, the label hierarchy fades from the disabled text and a status colour turns to it, as
    // the controls beside the text do.
    QPalette disabled = application;
    disabled.setCurrentColorGroup(QPalette::Disabled);
    const bool hierarchy = tone == Tone::primary || tone == Tone::secondary || tone == Tone::tertiary ||
                           tone == Tone::quaternary;
    const QColor disabledColour = toneColour(hierarchy ? tone : Tone::primary, disabled);
    QPalette palette = widget.palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
        palette.setColor(QPalette::Disabled, role, disabledColour);
    }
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
