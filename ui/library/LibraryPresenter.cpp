#include "ui/library/LibraryPresenter.h"

#include "state/AppState.h"
#include "state/settings/AppSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace quorvelle::ui {

namespace {

QWidget* makeLibraryView(Qt::WindowFlags flags, QWidget* parent) {
    auto* view = new QWidget(parent, flags);
    view->setWindowTitle(QCoreApplication::translate("LibraryPresenter", "Library"));
    auto* layout = new QVBoxLayout(view);
    layout->addWidget(new QLabel(view->windowTitle(), view));
    return view;
}

} // namespace

LibraryPresenter& LibraryPresenter::of(AppState& appState) {
    if (auto* presenter = appState.findChild<LibraryPresenter*>(QString(), Qt::FindDirectChildrenOnly))
        return *presenter;
    return *new LibraryPresenter(appState);
}

LibraryPresenter::LibraryPresenter(AppState& appState)
    : QObject(&appState)
    , m_appState(&appState) {}

LibraryPresenter::~LibraryPresenter() {
    // Closing the views now writes nothing back: the state is going.
    m_appState.clear();
    delete m_popover;
    delete m_window;
}

void LibraryPresenter::setAnchor(QWidget* anchor) {
    m_anchor = anchor;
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
        state.setLibraryWindowTab(tab);
        showWindow();
        return;
    }
    if (!m_popover || !m_popover->isVisible())
        showPopover();
}

void LibraryPresenter::toggleWindow() {
    if (!m_appState)
        return;
    if (m_window && m_window->isVisible()) {
        m_window->close();
        return;
    }
    if (m_appState->libraryTab())
        m_appState->setLibraryTab(std::nullopt);
    showWindow();
}

void LibraryPresenter::showPopover() {
    if (!m_popover) {
        m_popover = makeLibraryView(Qt::Popup, m_anchor ? m_anchor->window() : nullptr);
        m_popover->setObjectName(QStringLiteral("libraryPopover"));
        m_popover->installEventFilter(this);
    }
    if (m_anchor)
        m_popover->move(m_anchor->mapToGlobal(QPoint(0, m_anchor->height())));
    m_popover->show();
}

void LibraryPresenter::showWindow() {
    if (!m_window) {
        m_window = makeLibraryView(Qt::Window, nullptr);
        m_window->setObjectName(QStringLiteral("libraryWindow"));
        m_window->installEventFilter(this);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool LibraryPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (!m_appState)
        return QObject::eventFilter(watched, event);
    if (watched == m_popover && event->type() == QEvent::Hide) {
        // The popover closing, whichever way, lets go of the tab that asked for it.
        m_appState->setLibraryTab(std::nullopt);
    } else if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        m_appState->setLibraryWindowOpen(event->type() == QEvent::Show);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvelle::ui
