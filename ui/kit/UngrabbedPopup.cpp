/*
 * Shows a menu as a tooltip-type window and stands in for the popup grab with an application-wide
 * event filter. attachWithoutGrab finds the parent's window, changes the menu's flags and creates
 * the filter, which the menu owns. While the menu is visible, the filter forwards keys to it or
 * closes it.
 */
#include "ui/kit/UngrabbedPopup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace quorvelle::ui {

namespace {

class PopupKeys final : public QObject {
public:
    PopupKeys(QMenu& menu, QWidget* window) : QObject(&menu), m_menu(&menu), m_window(window) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_menu || !m_menu->isVisible())
            return false;
        // Null for a QWindow, so a press is judged only once it reaches a widget.
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool inMenu = widget && (widget == m_menu || m_menu->isAncestorOf(widget));
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // The keyboard stays with the window, so its keys are the menu's while it is up.
            if (!inMenu && widget && widget->window() == m_window) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Return ||
                    key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Space) {
                    // The forwarded event passes through this filter again, now with inMenu true,
                    // so it reaches the menu instead of looping.
                    QCoreApplication::sendEvent(m_menu, event);
                    return true;
                }
            }
            break;
        case QEvent::MouseButtonPress:
            // Each press comes to a window's QWindow first, then to the widget under it.
            if (widget && !inMenu)
                m_menu->close();
            break;
        case QEvent::WindowDeactivate:
            if (watched == m_window)
                m_menu->close();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<QMenu> m_menu;
    QPointer<QWidget> m_window;
};

} // namespace

bool menusNeedAPressToGrab() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void attachWithoutGrab(QMenu& menu) {
    QWidget* window = menu.parentWidget() ? menu.parentWidget()->window() : nullptr;
    // Setting window flags hides a widget already shown, so attach before showing the menu.
    menu.setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    new PopupKeys(menu, window);
}

} // namespace quorvelle::ui
