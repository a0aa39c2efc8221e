#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// Shows the step and Recipe Library: as a popover under its anchor (the step panel's add button)
// while the state asks for a tab, or as its own window. Stand-in until the Library views arrive: the
// popover and the window hold only their title, and follow the state as the real ones will.
class LibraryPresenter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryPresenter)

public:
    explicit LibraryPresenter(AppState& appState, QObject* parent = nullptr);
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
    void showPopover();
    void showWindow();

    AppState& m_appState;
    QPointer<QWidget> m_anchor;
    QPointer<QWidget> m_popover;
    QPointer<QWidget> m_window;
};

} // namespace quorvelle::ui
