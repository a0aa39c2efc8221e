/*
 * Routes the keys that steer the Library's list to three callbacks and leaves the rest to
 * QLineEdit. A steering key first passes through event, which claims some of them, and then
 * reaches keyPressEvent; each callback may be unset.
 */
#include "ui/library/LibrarySearchField.h"

#include <QKeyEvent>

namespace quorvelle::ui {

LibrarySearchField::LibrarySearchField(QWidget* parent) : QLineEdit(parent) {
    setObjectName(QStringLiteral("librarySearchField"));
    setClearButtonEnabled(true);
}

void LibrarySearchField::showText(const QString& text) {
    if (this->text() != text)
        setText(text);
}

bool LibrarySearchField::event(QEvent* event) {
    // Escape is claimed before a popup or a dialog treats it as closing.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary press instead of
        // matching shortcuts, so keyPressEvent gets to see it.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void LibrarySearchField::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (onMove)
            onMove(event->key() == Qt::Key_Up ? -1 : 1);
        // Accepted even without a callback, so the key does not travel on to the parent.
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (onSubmit)
            onSubmit();
        event->accept();
        return;
    case Qt::Key_Escape:
        if (!text().isEmpty()) {
            clear(); // reported through textChanged like any edit
        } else if (onCancel) {
            onCancel();
        }
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

} // namespace quorvelle::ui
