#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// Shows the step and Recipe Library: as a popover under its anchor (the step panel's add button)
// while the state asks for a tab, or as its own window. One per application state, made on first
// use and kept as long as the state, so the Library outlives the main window that opened it.
// Stand-in until the Library views arrive: the popover and the window hold only their title, and
// follow the state as the real ones will.
class LibraryPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryPresenter)

public:
    // The state's presenter; made on the first call.
    static LibraryPresenter& of(AppState& appState);
    ~LibraryPresenter() override;

    // The widget the popover opens under.
    void setAnchor(QWidget* anchor);

    // A tab asked for shows the Library on it (as the window when the setting says so); no tab closes
    // the popover.
    void syncWithLibraryTab();
    // Closes the Library window when it is shown, else opens it on the window's tab.
    void toggleWindow();

    QWidget* popover() const { return m_popover; }
    QWidget* window() const { return m_window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LibraryPresenter(AppState& appState);

    void showPopover();
    void showWindow();

    // Gone first when the state goes: its children, this presenter among them, are deleted last.
    QPointer<AppState> m_appState;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_popover;
    QPointer<QWidget> m_window;
};

} // namespace quorvelle::ui
