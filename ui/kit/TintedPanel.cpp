/*
 * Paints a rounded translucent background, taking the tone's colour from the palette at each
 * paint.
 */
#include "ui/kit/TintedPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvelle::ui {

TintedPanel::TintedPanel(Tone tone, qreal opacity, Shape shape, qreal cornerRadius, QWidget* parent)
    : QWidget(parent), m_tone(tone), m_opacity(opacity), m_shape(shape), m_cornerRadius(cornerRadius) {}

void TintedPanel::setTone(Tone tone) {
    if (tone == m_tone)
        return;
    m_tone = tone;
    update();
}

void TintedPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = toneColour(m_tone, palette());
    // Multiplying keeps a tone's own translucency: alpha 0.5 at opacity 0.2 is filled at 0.1.
    fill.setAlphaF(fill.alphaF() * m_opacity);
    const QRectF area = QRectF(rect());
    // A capsule 20 high gets radius 10, whatever corner radius was given.
    const qreal radius = m_shape == Shape::capsule ? area.height() / 2 : m_cornerRadius;
    QPainterPath path;
    path.addRoundedRect(area, radius, radius);
    painter.fillPath(path, fill);
}

} // namespace quorvelle::ui
