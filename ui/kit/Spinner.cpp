/*
 * Draws a ring of ticks and moves its darkest one round on a timer. Each timeout advances m_step
 * and asks for a repaint, and paintEvent works out the whole picture from m_step. The timer is
 * started on showing and stopped on hiding, so a hidden spinner does no work.
 */
#include "ui/kit/Spinner.h"

#include "ui/kit/Motion.h"
#include "ui/kit/Style.h"

#include <QPainter>
#include <algorithm>

namespace quorvelle::ui {
namespace {

constexpr int tickCount = 8;
// Eight ticks at this pace make a turn of 0.8 s.
constexpr int frameMilliseconds = 100;

int sideOf(Spinner::Size size) {
    switch (size) {
    case Spinner::Size::mini:
        return 10;
    case Spinner::Size::small:
        return 16;
    // Leaves the switch for the return below, which also serves a value outside the enum.
    case Spinner::Size::regular:
        break;
    }
    return 24;
}

} // namespace

Spinner::Spinner(Size size, QWidget* parent) : QWidget(parent), m_side(sideOf(size)) {
    setFixedSize(m_side, m_side);
    setAccessibleName(QStringLiteral("In progress"));
    m_timer.setInterval(frameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % tickCount;
        update();
    });
}

QSize Spinner::sizeHint() const {
    return {m_side, m_side};
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With the origin in the middle, each tick is the same upright line, rotated.
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal radius = m_side / 2.0;
    QPen pen(toneColour(Tone::primary, palette()));
    // The floor matters at the mini size: 10 / 8 would be 1.25; regular gets 24 / 8 = 3.
    pen.setWidthF(std::max(1.5, m_side / 8.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int tick = 0; tick < tickCount; ++tick) {
        // The newest tick is the darkest; the others fade behind it.
        const int age = (m_step - tick + tickCount) % tickCount;
        QColor colour = pen.color();
        // At m_step 2, tick 2 has age 0 and is opaque, tick 1 has age 1 and alpha 0.9, and tick 3
        // has age (2 - 3 + 8) % 8 = 7 and alpha 0.3.
        colour.setAlphaF(1.0 - age * 0.8 / tickCount);
        QPen tickPen = pen;
        tickPen.setColor(colour);
        painter.setPen(tickPen);
        painter.save();
        painter.rotate(tick * 360.0 / tickCount);
        painter.drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
        painter.restore();
    }
}

// The flag is read here alone, so a change reaches a visible spinner when it is next shown.
void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // With reduced motion the ticks stand still.
    if (!Motion::isReduced())
        m_timer.start();
}

void Spinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace quorvelle::ui
