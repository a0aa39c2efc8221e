#include "app/QuorvelleApp.h"

#include "app/Scenes.h"
#include "ui/mainwindow/MainWindowView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace quorvelle {

QuorvelleApp::QuorvelleApp(AppStateEnvironment environment, ui::UiServices services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_delegate(std::make_unique<AppDelegate>(std::move(environment), m_mainWindows,
                                               [this] { openMainWindow(); })) {
    declareScenes(m_windows, appState(), m_services);
    // A quit the user confirmed during a run or an install, now that the work has ended.
    connect(&appState(), &AppState::readyToQuit, this, [] { QCoreApplication::quit(); });
}

QuorvelleApp::~QuorvelleApp() {
    // Windows first: they read the state the delegate owns.
    for (QWidget* window : m_mainWindows.members())
        delete window;
}

void QuorvelleApp::start(const LaunchRequest& request) {
    openMainWindow();
    if (!request.paths.isEmpty())
        m_delegate->handle(request);
    QPointer<AppDelegate> delegate(m_delegate.get());
    QTimer::singleShot(0, m_delegate.get(), [delegate] {
        if (delegate)
            delegate->finishLaunching();
    });
}

ui::MainWindowView* QuorvelleApp::openMainWindow() {
    auto* window = new ui::MainWindowView(appState(), m_services, m_windows, m_mainWindows);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

} // namespace quorvelle
