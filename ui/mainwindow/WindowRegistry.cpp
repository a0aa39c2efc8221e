/*
 * Keeps a table of declared windows by id and builds each one when it is first opened. Opening
 * looks up the entry, makes the window if its guarded pointer is null, then raises it and emits a
 * signal, so a window deleted elsewhere is simply built again. An id has to be declared before it
 * can be opened.
 */
#include "ui/mainwindow/WindowRegistry.h"

#include "ui/kit/AccessibleControls.h"
#include "ui/kit/WindowFitting.h"
#include "ui/kit/WindowKeys.h"
#include "ui/kit/WindowRaising.h"

#include <QApplication>
#include <QLayout>
#include <QVBoxLayout>

namespace quorvelle::ui {

WindowRegistry::WindowRegistry(QObject* parent) : QObject(parent) {}

// The windows are made without a parent, so the registry has to delete them; a null pointer here
// is harmless.
WindowRegistry::~WindowRegistry() {
    for (auto& [id, entry] : m_entries)
        delete entry.window;
}

void WindowRegistry::declare(SingleWindow declared) {
    // Copied out first, because the next line moves the declaration away.
    const QString id = declared.id;
    m_entries[id] = Entry{std::move(declared), nullptr};
}

bool WindowRegistry::isDeclared(const QString& id) const {
    return m_entries.contains(id);
}

QWidget* WindowRegistry::window(const QString& id) const {
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? nullptr : found->second.window.data();
}

QWidget* WindowRegistry::openWindow(const QString& id) {
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return nullptr;
    Entry& entry = found->second;
    if (!entry.window) {
        // A top-level window of its own, not owned by any main window, so it outlives them.
        auto* window = new AppWindow;
        window->setObjectName(QStringLiteral("window.%1").arg(id));
        window->setWindowTitle(entry.declared.title);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(entry.declared.makeContent());
        if (entry.declared.defaultSize) {
            window->resize(*entry.declared.defaultSize);
        } else {
            // The layout then holds the window at its content's size and follows it when the
            // content changes.
            layout->setSizeConstraint(QLayout::SetFixedSize);
        }
        closeWithKeys(*window);
        // Over the window it was opened from, whole on that window's screen.
        fitWindowIntoScreen(*window, QApplication::activeWindow());
        entry.window = window;
    }
    QWidget* window = entry.window;
    raiseWindow(*window);
    // Emitted on each opening, also when the window already existed.
    emit windowOpened(id);
    return window;
}

void WindowRegistry::dismissWindow(const QString& id) {
    if (QWidget* window = this->window(id))
        window->close();
}

} // namespace quorvelle::ui
