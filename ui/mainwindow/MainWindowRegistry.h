#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace quorvelle::ui {

// The windows that show a main window's content. A window leaves the registry by itself when it is
// destroyed; nothing removes members explicitly.
class MainWindowRegistry final {
public:
    MainWindowRegistry() = default;
    MainWindowRegistry(const MainWindowRegistry&) = delete;
    MainWindowRegistry& operator=(const MainWindowRegistry&) = delete;

    // Registering a member again changes nothing.
    void add(QWidget* window);

    // The members that are shown, minimized ones included, in registration order; a closed window is
    // left out.
    QList<QWidget*> visibleMainWindows() const;

    // Every registered window that still exists, shown or not.
    QList<QWidget*> members() const;

private:
    mutable QList<QPointer<QWidget>> m_windows;
};

// Restores the window when minimized (as it was before), raises and activates it, and then its open sheets
// above it, as a window manager keeps them (without one, raising the window alone would cover its sheet).
void bringForward(QWidget& window);

} // namespace quorvelle::ui
