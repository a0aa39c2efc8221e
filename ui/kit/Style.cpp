/*
 * Turns tones, text styles and control sizes into colours and fonts. A tone starts as its designed
 * colour, and readableColour then raises its contrast against the backgrounds of its surface,
 * through fittedColour and a cache. The apply functions write the results into a widget's palette
 * or font as fixed values, so they have to run again when the application's palette or font
 * changes. The cache is shared and has no lock: keep these calls on the GUI thread.
 */
#include "ui/kit/Style.h"

#include <QApplication>
#include <QHash>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace quorvelle::ui {

// Replaces the colour's alpha rather than multiplying it.
QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// Judged by the window background on a scale of 0 to 255, not by the text colour.
bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < 128;
}

namespace {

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

namespace {

// The tone as designed, before it is fitted to what it is drawn on.
QColor designedColour(Tone tone, const QPalette& palette) {
    // Read from the palette's current colour group; applyTone relies on this to get the disabled
    // shades from the same function.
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

// The WCAG relative luminance: each sRGB channel is made linear, then weighted by how bright it
// looks. Black gives 0, white 1.
double relativeLuminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// The contrast on the worst of the backgrounds. It starts at 21, the ratio of black to white and
// the highest there is, which is also the answer for an empty list. A translucent colour is laid
// over each background first, as that is what the eye compares.
double leastContrast(const QColor& colour, const std::vector<QColor>& backgrounds) {
    double least = 21;
    for (const QColor& background : backgrounds)
        least = std::min(least, contrastRatio(composited(colour, background), background));
    return least;
}

// An amount of 0 gives `from`, 1 gives `to`. Alpha is not carried over: the result is opaque.
QColor mixed(const QColor& from, const QColor& to, double amount) {
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount);
}

// What a fitted colour depends on. Unused background slots stay 0, and count tells them from a
// real colour of that value.
struct FittingKey {
    QRgb colour;
    std::array<QRgb, 3> backgrounds;
    std::size_t count;
    int least; // in hundredths
    friend bool operator==(const FittingKey&, const FittingKey&) = default;
};

std::size_t qHash(const FittingKey& key, std::size_t seed = 0) {
    return qHashMulti(seed, key.colour, key.backgrounds[0], key.backgrounds[1], key.backgrounds[2], key.count,
                      key.least);
}

// A little above the least, so that the colour keeps it once drawn in whole 8-bit channels.
constexpr double fittingMargin = 1.04;

// Changes the colour as little as it can: not at all when it is readable already, else by more
// opacity, else by shading, and last of all by giving it up for black or white.
QColor fittedColour(const QColor& colour, const std::vector<QColor>& backgrounds, double least) {
    if (backgrounds.empty() || leastContrast(colour, backgrounds) >= least)
        return colour;
    // A least of 4.5 aims at 4.68. The check above uses the bare least, so a colour at 4.6 is left
    // as it is.
    const double wanted = least * fittingMargin;
    // The least amount in [0, 1] for which the colour made from it is wanted, by halving; none when
    // even the whole amount falls short.
    const auto leastAmount = [&](const auto& made) -> std::optional<double> {
        // Tried first, so that `high` meets the aim from the start and the halving only has to
        // bring it down.
        if (leastContrast(made(1.0), backgrounds) < wanted)
            return std::nullopt;
        double low = 0;
        double high = 1;
        // Sixteen halvings narrow the amount to 1/65536, finer than an 8-bit channel can show.
        // `high` moves only to amounts that pass, so it is the one to return.
        for (int step = 0; step < 16; ++step) {
            const double middle = (low + high) / 2;
            (leastContrast(made(middle), backgrounds) >= wanted ? high : low) = middle;
        }
        return high;
    };
    // First more opaque: a faded text stays the text's own colour where it can.
    QColor opaque = colour;
    opaque.setAlphaF(1.0);
    if (colour.alphaF() < 1.0) {
        const auto stronger = [&](double amount) {
            QColor faded = colour;
            // Amount 0 keeps the alpha and 1 makes it opaque: from 0.55, an amount of 0.5 gives
            // 0.775.
            faded.setAlphaF(colour.alphaF() + (1.0 - colour.alphaF()) * amount);
            return faded;
        };
        if (const auto amount = leastAmount(stronger))
            return QColor::fromRgba(stronger(*amount).rgba());
    }
    // Then darker or lighter, towards whichever of black and white stands out more: the hue stays.
    const QColor target = leastContrast(Qt::black, backgrounds) >= leastContrast(Qt::white, backgrounds)
                              ? QColor(Qt::black)
                              : QColor(Qt::white);
    // Starts from the opaque colour: a faded one gets here only when full opacity was not enough.
    const auto shade = [&](double amount) { return mixed(opaque, target, amount); };
    if (const auto amount = leastAmount(shade))
        return QColor::fromRgba(shade(*amount).rgba());
    // Even pure black or white misses the aim, as it can when the backgrounds are partly dark and
    // partly light; this is the better of the two.
    return target;
}

} // namespace

// `bottom` counts as opaque whatever its alpha, and the result is opaque: black at 0.55 over white
// gives channels of 0.45.
QColor composited(const QColor& top, const QColor& bottom) {
    const double alpha = top.alphaF();
    const QColor over = top.toRgb();
    const QColor under = bottom.toRgb();
    return QColor::fromRgbF(over.redF() * alpha + under.redF() * (1 - alpha),
                            over.greenF() * alpha + under.greenF() * (1 - alpha),
                            over.blueF() * alpha + under.blueF() * (1 - alpha));
}

// The order of the two does not matter. Alpha is ignored, so a translucent colour has to go
// through composited() first.
double contrastRatio(const QColor& a, const QColor& b) {
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor readableColour(const QColor& colour, const std::vector<QColor>& backgrounds, double least) {
    // Asked for every painted cell, with few distinct answers.
    static QHash<FittingKey, QColor> fitted;
    // The key has room for three backgrounds; a longer list is worked out each time.
    if (backgrounds.size() > 3)
        return fittedColour(colour, backgrounds, least);
    // The least is kept as a whole number, 4.5 as 450, so that keys compare and hash exactly.
    FittingKey key{colour.rgba(), {}, backgrounds.size(), static_cast<int>(std::lround(least * 100))};
    for (std::size_t index = 0; index < backgrounds.size(); ++index)
        key.backgrounds[index] = backgrounds[index].rgba();
    if (const auto found = fitted.constFind(key); found != fitted.constEnd())
        return *found;
    // Emptied as a whole, since any answer can be worked out again; this bounds the cache when
    // palettes keep changing.
    if (fitted.size() > 512)
        fitted.clear();
    const QColor answer = fittedColour(colour, backgrounds, least);
    fitted.insert(key, answer);
    return answer;
}

std::vector<QColor> surfaceBackgrounds(const QPalette& palette, Surface surface) {
    if (surface == Surface::selection)
        return {palette.color(QPalette::Highlight)};
    // Text on a window may stand on any of these, so a colour has to be readable on all three.
    return {palette.color(QPalette::Window), palette.color(QPalette::Base),
            palette.color(QPalette::AlternateBase)};
}

QColor toneColour(Tone tone, const QPalette& palette, Surface surface) {
    const QColor colour = designedColour(tone, palette);
    // Quaternary only fills and separates.
    if (tone == Tone::quaternary)
        return colour;
    const QColor fitted = readableColour(colour, surfaceBackgrounds(palette, surface));
    // Tertiary never stands out more than secondary does.
    if (tone == Tone::tertiary) {
        // Goes one level deep only, as secondary does not come back here.
        const QColor secondary = toneColour(Tone::secondary, palette, surface);
        // Secondary may pass the bare least unchanged while tertiary, which fails it, is raised to
        // the higher aim and ends up more opaque. Alphas tell which is stronger only while both
        // are the same colour underneath.
        if (secondary.rgb() == fitted.rgb() && secondary.alphaF() < fitted.alphaF())
            return secondary;
    }
    return fitted;
}

QColor toneColour(Tone tone, const QPalette& palette) {
    return toneColour(tone, palette, Surface::window);
}

QColor readableLinkColour(const QPalette& palette) {
    return readableColour(palette.color(QPalette::Link), surfaceBackgrounds(palette, Surface::window));
}

void applyReadableLinks(QWidget& widget) {
    QPalette palette = widget.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        // readableLinkColour reads the current group, so each group's link is fitted to that
        // group's own backgrounds. The disabled link keeps its colour.
        palette.setCurrentColorGroup(group);
        palette.setColor(group, QPalette::Link, readableLinkColour(palette));
    }
    widget.setPalette(palette);
}

QFont textFont(TextStyle style, QFont::Weight weight) {
    QFont font = QApplication::font();
    // A font sized in pixels has a point size of -1; 10 points stand in for it.
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
    // With a 10-point application font, a title gets 10 * 17 / 13, about 13.1 points.
    font.setPointSizeF(base * relativeSize(style) / 13.0);
    // A headline is as large as body text, so its weight sets it apart; a weight other than Normal
    // is kept.
    font.setWeight(style == TextStyle::headline && weight == QFont::Normal ? QFont::DemiBold : weight);
    return font;
}

QFont monospacedFont(TextStyle style) {
    QFont font = textFont(style);
    // Tried in this order; the style hint guides Qt's choice when neither family is found.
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
    // Makes designedColour read the disabled text colour from here on.
    disabled.setCurrentColorGroup(QPalette::Disabled);
    const bool hierarchy = tone == Tone::primary || tone == Tone::secondary || tone == Tone::tertiary ||
                           tone == Tone::quaternary;
    // Disabled text is faint by design: it is not made readable.
    const QColor disabledColour = designedColour(hierarchy ? tone : Tone::primary, disabled);
    // Starts from the widget's own palette, so the roles not set below keep their colours.
    QPalette palette = widget.palette();
    // Labels draw with WindowText, text fields and views with Text; setting both lets one call
    // serve either.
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

// Sets the font alone; Qt's standard controls take their height from it. Like textFont, it starts
// from the application's font, so applying a size twice does not shrink the control twice.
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
