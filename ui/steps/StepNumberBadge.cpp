/*
 * Turns a badge style and a palette into colours, then draws a filled or outlined circle with a
 * centred number. look() picks the colours and the static paint() applies them to a given painter
 * and rectangle, so a badge can be drawn without a widget; paintEvent() takes the same path with
 * the widget's own number, style and palette. The colours are worked out again at each paint, so
 * the setters only store a changed value and ask for a repaint.
 */
#include "ui/steps/StepNumberBadge.h"

#include "core/text/LocaleNumbers.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvelle::ui {

namespace {

// Its own alpha scaled by `alpha`.
QColor fadedBy(QColor colour, qreal alpha) {
    // Multiplies instead of replacing: a colour whose alpha is 0.5, faded by 0.7, ends at 0.35.
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

} // namespace

StepNumberBadge::Look StepNumberBadge::look(Style style, const QPalette& palette, Surface surface) {
    const QColor primary = toneColour(Tone::primary, palette);
    const QColor background = palette.color(QPalette::Window);
    // A number on a filled circle is readable on the circle.
    const auto onFill = [](const QColor& number, const QColor& fill) {
        return readableColour(number, {fill});
    };
    switch (style) {
    case Style::headerUsed:
        return {fadedBy(primary, 0.7), std::nullopt, background};
    case Style::headerUnused:
        return {fadedBy(primary, 0.2), std::nullopt, background};
    case Style::runs: {
        const QColor fill = palette.color(QPalette::Highlight);
        return {fill, std::nullopt, onFill(Qt::white, fill)};
    }
    case Style::skips:
        return {std::nullopt, toneColour(Tone::quaternary, palette),
                toneColour(Tone::tertiary, palette, surface)};
    case Style::cannot: {
        const QColor fill = toneColour(Tone::warning, palette, surface);
        return {fill, std::nullopt, onFill(Qt::white, fill)};
    }
    }
    // Reached only by a value outside the enumerators: no circle is drawn and the number's colour
    // is a default QColor.
    return {};
}

void StepNumberBadge::paint(QPainter& painter, const QRectF& rect, int number, Style style,
                            const QPalette& palette, Surface surface) {
    const Look drawn = look(style, palette, surface);
    // Centred whatever the rectangle's size: in one 40 wide and 20 high at the origin, the circle
    // spans 12.5 to 27.5 across and 2.5 to 17.5 down.
    const QRectF circle(rect.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (drawn.fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*drawn.fill);
        painter.drawEllipse(circle);
    }
    if (drawn.outline) {
        // Stroked inside the edge.
        painter.setPen(QPen(*drawn.outline, 1.0));
        painter.setBrush(Qt::NoBrush);
        // The pen covers half a unit on each side of its path, so this inset keeps an outlined
        // circle as large as a filled one.
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QFont font = textFont(TextStyle::caption2, QFont::Bold);
    font.setStyleHint(QFont::Monospace, QFont::PreferMatch);
    painter.setFont(font);
    painter.setPen(drawn.number);
    painter.drawText(circle, Qt::AlignCenter, numberText(number));
    painter.restore();
}

StepNumberBadge::StepNumberBadge(int number, Style style, QWidget* parent)
    : QWidget(parent), m_number(number), m_style(style) {
    setFixedSize(side, side);
    // Whoever shows badges names the group; a lone number says nothing.
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StepNumberBadge::setNumber(int number) {
    if (number == m_number)
        return;
    m_number = number;
    update();
}

void StepNumberBadge::setStyle(Style style) {
    if (style == m_style)
        return;
    m_style = style;
    update();
}

void StepNumberBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), m_number, m_style, palette());
}

} // namespace quorvelle::ui
