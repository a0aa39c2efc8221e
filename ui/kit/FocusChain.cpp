#include "ui/kit/FocusChain.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QWidget>

namespace quorvelle::ui {

void placeInFocusChain(QWidget& region, const std::vector<QWidget*>& parts) {
    QWidget* window = region.window();
    QWidget* anchor = nullptr;
    for (QWidget* before = region.previousInFocusChain(); before && before != &region;
         before = before->previousInFocusChain()) {
        if (before->focusPolicy() != Qt::NoFocus && !region.isAncestorOf(before) && before != window) {
            anchor = before;
            break;
        }
        if (before == window)
            break;
    }
    if (!anchor)
        return;
    std::vector<QWidget*> stops;
    for (QWidget* part : parts) {
        if (!part)
            continue;
        // The part's Tab stops in the order they have now, which is the order they were made in.
        for (QWidget* next = window->nextInFocusChain(); next && next != window;
             next = next->nextInFocusChain())
            if ((next == part || part->isAncestorOf(next)) && next->focusPolicy() != Qt::NoFocus)
                stops.push_back(next);
    }
    QWidget* previous = anchor;
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void keepFocusInView(QScrollArea& area) {
    QObject::connect(qApp, &QApplication::focusChanged, &area, [&area](QWidget*, QWidget* now) {
        if (now && area.widget() && area.widget()->isAncestorOf(now))
            area.ensureWidgetVisible(now, 0, 0);
    });
}

void drawFocusRing(QPainter& painter, const QWidget& control, const QRectF& frame, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(control.palette().color(QPalette::Active, QPalette::Highlight), 2.0));
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

} // namespace quorvelle::ui
