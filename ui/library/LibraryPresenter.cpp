#include "ui/library/LibraryPresenter.h"

#include "core/services/UserDefaults.h"
#include "state/AppState.h"
#include "state/settings/AppSettings.h"
#include "ui/kit/AccessibleControls.h"
#include "ui/kit/WindowFitting.h"
#include "ui/kit/WindowKeys.h"
#include "ui/kit/WindowRaising.h"
#include "ui/library/LibraryPopover.h"
#include "ui/library/LibraryPopupPlacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace quorvelle::ui {

LibraryPresenter& LibraryPresenter::of(AppState& appState) {
    if (auto* presenter = appState.findChild<LibraryPresenter*>(QString(), Qt::FindDirectChildrenOnly))
        return *presenter;
    return *new LibraryPresenter(appState);
}

LibraryPresenter::LibraryPresenter(AppState& appState) : QObject(&appState), m_appState(&appState) {
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (!m_window || focused != m_window->windowHandle())
            m_isWindowRaised = false;
    });
}

LibraryPresenter::~LibraryPresenter() {
    // Closing the views now writes nothing back: the state is going.
    m_appState.clear();
    delete m_popover;
    delete m_window;
}

void LibraryPresenter::setAnchor(QWidget* anchor) {
    m_anchor = anchor;
}

FileDialogs& LibraryPresenter::fileDialogs() const {
    return m_fileDialogs ? *m_fileDialogs : const_cast<SystemFileDialogs&>(m_systemFileDialogs);
}

QWidget* LibraryPresenter::popover() const {
    return m_popover;
}

void LibraryPresenter::syncWithLibraryTab() {
    if (!m_appState)
        return;
    AppState& state = *m_appState;
    if (!state.libraryTab()) {
        if (m_popover)
            m_popover->hide();
        return;
    }
    if (state.settings().libraryOpensAsWindow()) {
        const LibraryTab tab = *state.libraryTab();
        state.setLibraryTab(std::nullopt);
        openWindow(tab);
        return;
    }
    if (!m_popover || !m_popover->isVisible())
        showPopover();
}

bool LibraryPresenter::isWindowInFront() const {
    if (!m_window || !m_window->isVisible() || m_window->isMinimized())
        return false;
    const QWidget* active = QApplication::activeWindow();
    if (m_isWindowRaised || !active || active == m_window)
        return true;
    return !active->frameGeometry().intersects(m_window->frameGeometry());
}

void LibraryPresenter::toggleWindow() {
    if (!m_appState)
        return;
    if (isWindowInFront()) {
        m_window->close();
        return;
    }
    if (m_appState->libraryTab())
        m_appState->setLibraryTab(std::nullopt);
    openWindow(m_appState->libraryWindowTab());
}

void LibraryPresenter::openWindow(LibraryTab tab) {
    if (!m_appState)
        return;
    m_appState->setLibraryWindowTab(tab);
    m_appState->settings().setLibraryOpensAsWindow(true);
    m_appState->setLibraryWindowOpen(true);
    raiseWindow(*libraryWindow());
    m_isWindowRaised = true;
}

void LibraryPresenter::openInWindow() {
    if (!m_appState)
        return;
    const LibraryTab tab = m_appState->libraryTab().value_or(LibraryTab::steps);
    if (m_popover)
        m_popover->hide();
    m_appState->setLibraryTab(std::nullopt);
    openWindow(tab);
    // The Library moves with its place: what the popover showed, the window shows.
    if (m_popover && m_windowView)
        m_windowView->takePlaceOf(*m_popover);
}

void LibraryPresenter::putBackUnderPlus() {
    if (!m_appState)
        return;
    const LibraryTab tab = m_appState->libraryWindowTab();
    m_appState->settings().setLibraryOpensAsWindow(false);
    if (m_window)
        m_window->close();
    if (m_anchor && m_anchor->window()) {
        m_anchor->window()->raise();
        m_anchor->window()->activateWindow();
    }
    m_appState->setLibraryTab(tab);
}

void LibraryPresenter::showPopover() {
    AppState& state = *m_appState;
    QWidget* host = m_anchor ? m_anchor->window() : nullptr;
    if (!host || !m_anchor->isVisible()) {
        // Nowhere to show it: the request is withdrawn rather than left pending.
        state.setLibraryTab(std::nullopt);
        return;
    }
    if (m_popover && m_popover->parentWidget() != host)
        delete m_popover;
    if (!m_popover) {
        m_popover = new LibraryPopover(state, LibraryPopover::Placement::popover, host, Qt::Popup);
        m_popover->installEventFilter(this);
    }
    // Each opening starts afresh, as a new popover would.
    m_popover->resetToInitialState();

    // Under the button when it fits, else above it or moved up, always whole on the button's screen.
    // Placed again once shown: a platform that draws a frame around popups has given its size then.
    const QRect button(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
    const QScreen* screen = m_anchor->screen();
    const auto place = [&] {
        if (!screen)
            return;
        const QWindow* handle = m_popover->windowHandle();
        const QSize outer = m_popover->size().grownBy(handle ? handle->frameMargins() : QMargins());
        m_popover->move(libraryPopupFrame(button, outer, screen->availableGeometry()).topLeft());
    };
    place();
    m_popover->show();
    place();
}

QWidget* LibraryPresenter::libraryWindow() {
    if (m_window)
        return m_window;
    m_window = new AppWindow;
    m_window->setObjectName(QStringLiteral("libraryWindow"));
    m_window->setWindowTitle(QCoreApplication::translate("LibraryPresenter", "Library"));
    m_windowView = new LibraryPopover(*m_appState, LibraryPopover::Placement::window, m_window);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_windowView);
    m_window->setMinimumSize(560, 420);
    m_window->resize(680, 560);
    // A size and place kept from an earlier run replace the default, inside the screen it opens on now.
    const auto saved = m_appState->defaults().stringValue(windowGeometryKey);
    if (saved && m_window->restoreGeometry(QByteArray::fromBase64(saved->toLatin1())))
        bringWindowInsideScreen(*m_window);
    else
        fitWindowIntoScreen(*m_window, QApplication::activeWindow());
    m_window->installEventFilter(this);
    closeWithKeys(*m_window);
    return m_window;
}

void LibraryPresenter::saveWindowGeometry() {
    if (m_appState && m_window)
        m_appState->defaults().setValue(windowGeometryKey,
                                        QString::fromLatin1(m_window->saveGeometry().toBase64()));
}

bool LibraryPresenter::eventFilter(QObject* watched, QEvent* event) {
    // The type first: a view being taken apart still sends events (its parts leaving it) and is no
    // longer a LibraryPopover, so its pointer is read only for the Show and Hide it sends while whole.
    if (!m_appState || (event->type() != QEvent::Hide && event->type() != QEvent::Show))
        return QObject::eventFilter(watched, event);
    if (watched == m_popover && event->type() == QEvent::Hide) {
        // The popover closing, whichever way, lets go of the tab that asked for it.
        m_appState->setLibraryTab(std::nullopt);
    } else if (watched == m_window && event->type() == QEvent::Hide) {
        saveWindowGeometry();
        m_appState->setLibraryWindowOpen(false);
    } else if (watched == m_window && event->type() == QEvent::Show) {
        m_appState->setLibraryWindowOpen(true);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvelle::ui
