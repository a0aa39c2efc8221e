/*
 * Routes a launch request to the AppState and then brings a main window forward. Both opening
 * methods pass their paths on and end in afterOpening, which shows the window at once or, until
 * finishLaunching has run, only sets a flag. finishLaunching reads that flag, so files that arrive
 * early still get their window, just later.
 */
#include "app/AppDelegate.h"

#include "app/StartupNotification.h"
#include "ui/mainwindow/MainWindowRegistry.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace quorvelle {

// The registry is kept by reference, so it must outlive this object.
AppDelegate::AppDelegate(AppStateEnvironment environment, ui::MainWindowRegistry& mainWindows,
                         std::function<void()> openUntitledMainWindow, QObject* parent)
    : QObject(parent)
    , m_appState(std::make_unique<AppState>(std::move(environment)))
    , m_mainWindows(mainWindows)
    , m_openUntitledMainWindow(std::move(openUntitledMainWindow)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::finishLaunching() {
    m_hasFinishedLaunching = true;
    if (m_receivedFilesWhileLaunching) {
        QPointer<AppDelegate> self(this);
        // The zero timer fires from the event loop, after finishLaunching has returned to its
        // caller.
        QTimer::singleShot(0, this, [self] {
            if (self)
                self->showMainWindow();
        });
    }
}

bool AppDelegate::handle(const LaunchRequest& request) {
    const bool taken = request.kind == LaunchRequest::Kind::service ? openFilesFromServices(request.paths)
                                                                    : openURLs(request.paths);
    // Also for a launch whose files were refused or that brought none: the launcher's busy cursor
    // ends, and the window activated with the launch's own time is raised under focus-stealing rules.
    if (!request.startupId.isEmpty() || !request.activationToken.isEmpty()) {
        // Looked up after the opening, which may itself have shown a first window. With none
        // visible, the id and the token stay unused.
        if (const QList<QWidget*> windows = m_mainWindows.visibleMainWindows(); !windows.isEmpty())
            endStartupNotification(*windows.constFirst(), request.startupId, request.activationToken);
    }
    return taken;
}

bool AppDelegate::openURLs(const QStringList& paths) {
    const bool taken = m_appState->openURLs(paths);
    afterOpening();
    return taken;
}

bool AppDelegate::openFilesFromServices(const QStringList& paths) {
    // Nothing readable as files: nothing happens, not even bringing a window forward.
    if (paths.isEmpty())
        return true;
    // One path with another suffix is enough: "a.quorvellerecipe" with "b.png" gives true,
    // "A.QUORVELLERECIPE" alone gives false. A folder without a suffix counts as another file.
    const bool bringsOtherFiles = std::any_of(paths.begin(), paths.end(), [](const QString& path) {
        return QFileInfo(path).suffix().toLower() != QLatin1String("quorvellerecipe");
    });
    if (bringsOtherFiles && !m_appState->isRunOrInstallUnderWay())
        m_appState->setRecentRecipesMenuRequested(true);
    const bool taken = m_appState->openURLs(paths);
    afterOpening();
    return taken;
}

// Runs whatever openURLs answered, so refused files bring the window forward too.
void AppDelegate::afterOpening() {
    if (m_hasFinishedLaunching)
        showMainWindow();
    else
        m_receivedFilesWhileLaunching = true;
}

void AppDelegate::showMainWindow() {
    const QList<QWidget*> windows = m_mainWindows.visibleMainWindows();
    if (windows.isEmpty()) {
        // Calling an empty std::function would throw, so without an opener nothing is shown.
        if (m_openUntitledMainWindow)
            m_openUntitledMainWindow();
        return;
    }
    ui::bringForward(*windows.constFirst());
}

} // namespace quorvelle
