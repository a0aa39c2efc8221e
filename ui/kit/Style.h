#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <vector>

class QWidget;

namespace quorvelle::ui {

// Foreground tones the views share: the label hierarchy (secondary, tertiary and quaternary are the
// text colour at falling opacity), the status colours, the palette's accent (its highlight) and the
// blue of news that needs no action (an update is available).
enum class Tone { primary, secondary, tertiary, quaternary, completed, failed, warning, accent, informative };

// What a tone is drawn on: the window's own backgrounds (Window, and Base and AlternateBase, the rows
// of lists), or the selection highlight (a selected row). Every tone but quaternary, which only fills
// and separates, keeps readable contrast with each background of its surface in light and dark
// palettes alike: the label hierarchy fades from the palette's WindowText (which a selected row sets
// to its HighlightedText) only as far as that allows, and the status and accent colours are darkened
// or lightened, keeping their hue, until they allow it.
enum class Surface { window, selection };
QColor toneColour(Tone tone, const QPalette& palette, Surface surface);
QColor toneColour(Tone tone, const QPalette& palette); // on the window

// The contrast ratio of two opaque colours by their relative luminance (WCAG 2): 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// The least contrast readable text keeps with what it is drawn on, and a symbol or other meaningful
// graphic.
inline constexpr double readableContrast = 4.5;
inline constexpr double symbolContrast = 3.0;

// The colour as drawn over each background (its alpha composited), made as little darker or lighter
// as keeps at least `least` contrast with every one of them; a colour with alpha first gains opacity.
// The backgrounds are opaque.
QColor readableColour(const QColor& colour, const std::vector<QColor>& backgrounds,
                      double least = readableContrast);
// The backgrounds of a surface in the palette.
std::vector<QColor> surfaceBackgrounds(const QPalette& palette, Surface surface);
// `top` drawn over the opaque `bottom`.
QColor composited(const QColor& top, const QColor& bottom);
// The colour with the given alpha in place of its own.
QColor withAlpha(QColor colour, qreal alpha);
// Whether the palette's window is dark, as in a dark theme.
bool isDark(const QPalette& palette);

// The palette's link colour, made readable on its window's backgrounds.
QColor readableLinkColour(const QPalette& palette);
// Sets the widget's link colour (rich-text links, link buttons) to the readable one.
void applyReadableLinks(QWidget& widget);

// Text styles by role, sized relative to the application font so a larger system font scales them all.
enum class TextStyle { body, callout, caption, caption2, headline, title, largeTitle };

QFont textFont(TextStyle style, QFont::Weight weight = QFont::Normal);
// The style's size in a monospaced family: commands, logs, and digits of one width that line up.
QFont monospacedFont(TextStyle style);

// Sets the widget's font and foreground (WindowText and Text) to the style and tone.
void applyTextStyle(QWidget& widget, TextStyle style, Tone tone = Tone::primary,
                    QFont::Weight weight = QFont::Normal);
void applyTone(QWidget& widget, Tone tone);

// The control sizes of the views: a small control is a button beside callout text, a mini one beside
// a caption.
enum class ControlSize { mini, small, regular };

void applyControlSize(QWidget& control, ControlSize size);

} // namespace quorvelle::ui
