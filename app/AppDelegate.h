#pragma once

#include "app/CommandLine.h"
#include "state/AppState.h"

#include <QObject>
#include <functional>
#include <memory>

namespace quorvelle {

namespace ui {
class MainWindowRegistry;
}

// Makes the one AppState of the process before any window, takes the files that arrive from outside
// (the command line, a later launch, the Services entry) and brings the main window forward; the only
// part that knows whether launching has finished.
class AppDelegate final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppDelegate)

public:
    // openUntitledMainWindow opens a new main window when none is shown.
    AppDelegate(AppStateEnvironment environment, ui::MainWindowRegistry& mainWindows,
                std::function<void()> openUntitledMainWindow, QObject* parent = nullptr);
    ~AppDelegate() override;

    AppState& appState() const { return *m_appState; }
    bool hasFinishedLaunching() const { return m_hasFinishedLaunching; }
    bool receivedFilesWhileLaunching() const { return m_receivedFilesWhileLaunching; }

    void finishLaunching();
    // A request from this launch's command line or a later one; false when its files were refused
    // (during a run). The window it brings forward ends the request's startup notification.
    bool handle(const LaunchRequest& request);
    // Files opened from a file manager or the command line.
    bool openURLs(const QStringList& paths);
    // The Services entry (`--service`): also asks for the recent-Recipes menu when it brings files.
    bool openFilesFromServices(const QStringList& paths);
    // The first shown main window, restored and raised; a new one when none is shown.
    void showMainWindow();

private:
    void afterOpening();

    std::unique_ptr<AppState> m_appState;
    ui::MainWindowRegistry& m_mainWindows;
    std::function<void()> m_openUntitledMainWindow;
    bool m_hasFinishedLaunching = false;
    bool m_receivedFilesWhileLaunching = false;
};

} // namespace quorvelle
