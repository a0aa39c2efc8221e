#pragma once

#include "state/LibraryTab.h"
#include "ui/kit/FileDialogs.h"
#include "ui/library/LibraryPopover.h"

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// Shows the step and Recipe Library: as a popup under its anchor (the step panel's add button) while
// the state asks for a tab, or as its own "Library" window, made once and kept with its size and
// place. One per application state, made on first use and kept as long as the state, so the Library
// outlives the main window that opened it.
class LibraryPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryPresenter)

public:
    static inline const QString windowGeometryKey =
        QStringLiteral("com.harvik.quorvelle.libraryWindowFrame.v1");

    // The menu's key that shows and hides the window. Not Ctrl+Alt+L, which most Linux desktops keep
    // for locking the screen.
    static QKeySequence windowShortcut() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L); }

    // The state's presenter; made on the first call.
    static LibraryPresenter& of(AppState& appState);
    ~LibraryPresenter() override;

    // The widget the popover opens under; the last one given wins.
    void setAnchor(QWidget* anchor);
    // The panels the Library's Import… uses; the system's until a view hands its own.
    void setFileDialogs(FileDialogs& dialogs) { m_fileDialogs = &dialogs; }
    FileDialogs& fileDialogs() const;

    // A tab asked for shows the Library on it (as the window when the setting says so); no tab closes
    // the popover.
    void syncWithLibraryTab();
    // Closes the Library window when it is shown, else opens it on the window's tab.
    void toggleWindow();
    // Shows the window on the tab and makes the window the Library's place from now on.
    void openWindow(LibraryTab tab);
    // From the popover to the window, on the popover's tab, with its chip, search, selection and scroll.
    void openInWindow();
    // From the window back under the + button, on the window's tab; the + button opens the popover again.
    void putBackUnderPlus();

    QWidget* popover() const;
    QWidget* window() const { return m_window; }
    LibraryPopover* popoverView() const { return m_popover; }
    LibraryPopover* windowView() const { return m_windowView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LibraryPresenter(AppState& appState);

    void showPopover();
    QWidget* libraryWindow();
    void saveWindowGeometry();

    // Gone first when the state goes: its children, this presenter among them, are deleted last.
    QPointer<AppState> m_appState;
    QPointer<QWidget> m_anchor;
    QPointer<LibraryPopover> m_popover;
    QPointer<QWidget> m_window;
    QPointer<LibraryPopover> m_windowView;
    FileDialogs* m_fileDialogs = nullptr;
    SystemFileDialogs m_systemFileDialogs;
};

} // namespace quorvelle::ui
