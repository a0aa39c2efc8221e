/*
 * Remembers main windows through weak pointers and brings a window to the front together with its
 * open dialogs. visibleMainWindows() reads the list through members(), which drops destroyed
 * windows first, so it meets no null pointer.
 */
#include "ui/mainwindow/MainWindowRegistry.h"

#include "ui/kit/WindowRaising.h"

#include <QDialog>

namespace quorvelle::ui {

void MainWindowRegistry::add(QWidget* window) {
    if (!window)
        return;
    for (const QPointer<QWidget>& member : m_windows)
        if (member == window)
            return;
    m_windows.append(window);
}

QList<QWidget*> MainWindowRegistry::members() const {
    // A destroyed window leaves a null entry until this call; the list is mutable so that a const
    // read can drop it.
    m_windows.removeIf([](const QPointer<QWidget>& member) { return member.isNull(); });
    QList<QWidget*> result;
    for (const QPointer<QWidget>& member : m_windows)
        result.append(member.data());
    return result;
}

QList<QWidget*> MainWindowRegistry::visibleMainWindows() const {
    QList<QWidget*> result;
    for (QWidget* member : members())
        // A minimized window stays visible to Qt; a closed one is hidden, whatever its window state says.
        if (member->isVisible())
            result.append(member);
    return result;
}

void bringForward(QWidget& window) {
    raiseWindow(window);
    for (QDialog* sheet : window.findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) {
        // isWindow() leaves out dialogs embedded as plain child widgets.
        if (sheet->isVisible() && sheet->isWindow()) {
            sheet->raise();
            sheet->activateWindow();
        }
    }
}

} // namespace quorvelle::ui
