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

private:
    mutable QList<QPointer<QWidget>> m_windows;
};

} // namespace quorvelle::ui
