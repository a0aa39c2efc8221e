#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

namespace quorvelle::ui {

// Foreground tones the views share: the label hierarchy (secondary, tertiary and quaternary are the
// text colour at falling opacity), the status colours, the palette's accent (its highlight) and the
// blue of news that needs no action (an update is available).
enum class Tone { primary, secondary, tertiary, quaternary, completed, failed, warning, accent, informative };

QColor toneColour(Tone tone, const QPalette& palette);

// What a tone is drawn on. On the selection highlight (a selected row) the status and accent colours
// are darkened or lightened until they keep the contrast of readable text with it; the label
// hierarchy follows the palette's WindowText, which a selected row sets to its HighlightedText.
enum class Surface { window, selection };
QColor toneColour(Tone tone, const QPalette& palette, Surface surface);

// The contrast ratio of two opaque colours by their relative luminance (WCAG 2): 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// The least contrast readable text keeps with what it is drawn on.
inline constexpr double readableContrast = 4.5;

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
