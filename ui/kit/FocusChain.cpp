/*
 * Moves the Tab stops of given parts to their region's place, scrolls to newly focused controls
 * and paints a focus ring. placeInFocusChain walks the window's circular chain back to find an
 * anchor, walks it forward once to sort the stops by part, and then links them one after another
 * behind the anchor.
 */
#include "ui/kit/FocusChain.h"

#include <QApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QWidget>

namespace quorvelle::ui {

void placeInFocusChain(QWidget& region, const std::vector<QWidget*>& parts) {
    QWidget* window = region.window();
    QWidget* anchor = nullptr;
    // Reaching the window or coming round to the region means no Tab stop precedes it; the order
    // is then left alone.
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
    // The parts' Tab stops in the order they have now, which is the order they were made in, gathered
    // in one walk of the chain: each stop goes to the part that holds it.
    QHash<const QWidget*, std::size_t> partIndex;
    // A null part gets no entry, and a part listed twice keeps its later index.
    for (std::size_t index = 0; index < parts.size(); ++index)
        if (parts[index])
            partIndex.insert(parts[index], index);
    std::vector<std::vector<QWidget*>> byPart(parts.size());
    for (QWidget* next = window->nextInFocusChain(); next && next != window;
         next = next->nextInFocusChain()) {
        if (next->focusPolicy() == Qt::NoFocus)
            continue;
        // The climb starts at the stop itself and ends at the nearest listed part, so a stop in
        // nested parts goes to the inner one, once.
        for (const QWidget* up = next; up && up != window; up = up->parentWidget())
            if (const auto found = partIndex.constFind(up); found != partIndex.cend()) {
                byPart[*found].push_back(next);
                break;
            }
    }
    // For parts A and B and a chain b1, a1, b2, the stops become a1, b1, b2.
    std::vector<QWidget*> stops;
    for (const std::vector<QWidget*>& own : byPart)
        stops.insert(stops.end(), own.begin(), own.end());
    QWidget* previous = anchor;
    for (QWidget* stop : stops) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void keepFocusInView(QScrollArea& area) {
    // With the area as context, the connection ends when the area is destroyed, and the captured
    // reference with it.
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
    // A 2-pixel pen is centred on its path, so an inset of 1 puts the stroke's outer edge on the
    // frame.
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius, radius);
    painter.restore();
}

} // namespace quorvelle::ui
