#pragma once

#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "ui/kit/UiServices.h"
#include "ui/mainwindow/MainWindowRegistry.h"
#include "ui/mainwindow/WindowRegistry.h"

#include <QObject>
#include <memory>

namespace quorvelle {

namespace ui {
class MainWindowView;
}

// The program: the delegate (and with it the one AppState) made before any window, the main window,
// and the single windows. Closing the last main window quits, whatever other windows are open; during a
// run or an install the main window asks first.
class QuorvelleApp final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuorvelleApp)

public:
    QuorvelleApp(AppStateEnvironment environment, ui::UiServices services, QObject* parent = nullptr);
    ~QuorvelleApp() override;

    AppDelegate& delegate() const { return *m_delegate; }
    AppState& appState() const { return m_delegate->appState(); }
    ui::WindowRegistry& windows() { return m_windows; }
    ui::MainWindowRegistry& mainWindows() { return m_mainWindows; }

    // Opens the main window, hands it this launch's files and finishes launching once the event
    // loop runs.
    void start(const LaunchRequest& request);
    // A new main window at its default size; it is destroyed when closed.
    ui::MainWindowView* openMainWindow();

private:
    ui::UiServices m_services;
    ui::MainWindowRegistry m_mainWindows;
    std::unique_ptr<AppDelegate> m_delegate;
    // After the delegate, so the single windows, which read its state, are gone before it.
    ui::WindowRegistry m_windows;
};

} // namespace quorvelle
