#pragma once

#include "ui/kit/UiServices.h"

#include <QMainWindow>
#include <QUndoStack>

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

class AppCommands;
class MainWindowRegistry;
class PresentationQueue;
class UpdateTitlebarButton;
class WindowRegistry;

// The main window: the workbench, the update button at the end of the menu bar, and every sheet,
// alert and confirmation the application state asks for. It keeps no presentation state of its own:
// each presentation is shown while its field in the state asks for it, and the field is written
// back when it closes, whichever way.
class MainWindowView final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindowView)

public:
    static constexpr QSize defaultSize{1120, 680};
    static constexpr QSize minimumSize{900, 540};

    MainWindowView(AppState& appState, UiServices services, WindowRegistry& windows,
                   MainWindowRegistry& mainWindows, QWidget* parent = nullptr);
    ~MainWindowView() override;

    PresentationQueue& presentations() const { return *m_presentations; }
    UpdateTitlebarButton& updateButton() const { return *m_updateButton; }
    QUndoStack& undoStack() { return m_undoStack; }
    AppCommands& commands() const { return *m_commands; }

    // The first showing fits the window into its screen and centres it there, or gives it the size,
    // place and maximised state the main window had when the program last ended.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Each change of size, place or maximised state is kept for the next launch.
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Closing the last main window quits the program, whatever other windows are open, so during a run
    // or an install it asks first.
    void closeEvent(QCloseEvent* event) override;

private:
    void closeOtherWindows();
    void addPresentations();
    QDialog* makeSwitchDialog(QWidget* parent);

    AppState& m_appState;
    UiServices m_services;
    WindowRegistry& m_windows;
    MainWindowRegistry& m_mainWindows;
    QUndoStack m_undoStack;
    PresentationQueue* m_presentations;
    UpdateTitlebarButton* m_updateButton;
    AppCommands* m_commands;
    bool m_placed = false;
};

} // namespace quorvelle::ui
