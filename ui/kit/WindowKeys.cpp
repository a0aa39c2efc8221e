/*
 * Gives a window two ways to close from the keyboard, a shortcut and an event filter, both ending
 * in close(), so the window's own closeEvent() can still refuse.
 */
#include "ui/kit/WindowKeys.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QWidget>

namespace quorvelle::ui {
namespace {

// Sees the keys the window's children left alone, as they travel up to the window.
class EscapeCloses final : public QObject {
public:
    explicit EscapeCloses(QWidget& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_window && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // The bare key only: Shift+Escape goes on to the window's own handling.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                m_window.close();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_window;
};

} // namespace

void closeWithKeys(QWidget& window) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), &window);
    QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
    // The window is the filter's parent and deletes it, so nothing here frees it.
    window.installEventFilter(new EscapeCloses(window));
}

} // namespace quorvelle::ui
