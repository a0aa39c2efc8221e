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
