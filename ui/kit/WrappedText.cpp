/*
 * Turns a text editor into a label that asks its layout for as much height as its lines take. The
 * constructor strips the editor's frame, scroll bars and background and turns on height-for-width;
 * heightForWidth() then answers the layout by laying out a copy of the document. A new text, font
 * or size calls updateGeometry(), so the layout asks again.
 */
#include "ui/kit/WrappedText.h"

#include <QEvent>
#include <QTextDocument>
#include <QWheelEvent>
#include <cmath>
#include <memory>

namespace quorvelle::ui {

WrappedText::WrappedText(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // After setReadOnly(), which sets interaction flags of its own that this call must replace.
    setSelectable(false);
    document()->setDocumentMargin(0);
    // Drawn on whatever stands behind it, as a label is.
    QPalette clear = palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    setPalette(clear);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void WrappedText::setText(const QString& text) {
    if (text == toPlainText())
        return;
    setPlainText(text);
    updateGeometry();
}

void WrappedText::setSelectable(bool selectable) {
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    setContextMenuPolicy(selectable ? Qt::DefaultContextMenu : Qt::NoContextMenu);
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

int WrappedText::heightForWidth(int width) const {
    // Measured on a copy, so asking about another width leaves the shown lines alone.
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setDefaultFont(document()->defaultFont());
    measured->setDefaultTextOption(document()->defaultTextOption());
    measured->setDocumentMargin(document()->documentMargin());
    const QMargins margins = contentsMargins();
    // To QTextDocument a negative text width means no wrapping, so a width smaller than the
    // margins counts as 1.
    measured->setTextWidth(std::max(1, width - margins.left() - margins.right()));
    // Rounded up so the last line is not cut: 30.4 becomes 31.
    return static_cast<int>(std::ceil(measured->size().height())) + margins.top() + margins.bottom();
}

QSize WrappedText::sizeHint() const {
    const int width = QTextEdit::sizeHint().width();
    return {width, heightForWidth(width)};
}

// Room for about four characters of one line, so a layout may squeeze the text far below its
// longest word.
QSize WrappedText::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 4, fontMetrics().height()};
}

void WrappedText::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void WrappedText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // Another width is another number of lines.
    updateGeometry();
}

void WrappedText::wheelEvent(QWheelEvent* event) {
    // Left unaccepted, the event travels on to the parent.
    event->ignore();
}

} // namespace quorvelle::ui
