/*
 * Paints its text itself, elided to the width it has. shownText() works the elision out anew from
 * font, text and width, so painting and tooltip agree and nothing stored can go stale.
 */
#include "ui/kit/OneLineLabel.h"

#include "ui/kit/ElidedText.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace quorvelle::ui {

OneLineLabel::OneLineLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize OneLineLabel::minimumSizeHint() const {
    // A minimum width of 0 lets a layout squeeze the label below its text's width, which QLabel's
    // own minimum would not.
    return {0, QLabel::minimumSizeHint().height()};
}

QString OneLineLabel::shownText() const {
    return elidedToFit(fontMetrics(), text(), Qt::ElideRight, contentsRect().width());
}

void OneLineLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                          foregroundRole());
}

void OneLineLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // The ellipsis moves with the width, so the whole label is repainted, not just a newly exposed
    // strip.
    update();
}

bool OneLineLabel::event(QEvent* event) {
    // The whole text, only while it is cut short.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (shownText() != text()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        } else {
            // Takes away a tooltip still up from when the text was cut.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}

} // namespace quorvelle::ui
