#include "ui/mainwindow/MainWindowRegistry.h"

namespace quorvelle::ui {

void MainWindowRegistry::add(QWidget* window) {
    if (!window)
        return;
    for (const QPointer<QWidget>& member : m_windows)
        if (member == window)
            return;
    m_windows.append(window);
}

QList<QWidget*> MainWindowRegistry::visibleMainWindows() const {
    m_windows.removeIf([](const QPointer<QWidget>& member) { return member.isNull(); });
    QList<QWidget*> result;
    for (const QPointer<QWidget>& member : m_windows)
        // A minimized window stays visible to Qt; a closed one is hidden, whatever its window state says.
        if (member->isVisible())
            result.append(member.data());
    return result;
}

} // namespace quorvelle::ui
