/*
 * Keeps a window's dialogs in step with its state fields. sync() rereads the fields: it closes a
 * stale dialog, drops waiting entries no longer asked for, queues new ones and shows the front one
 * when none is open. A dialog the user closes comes back through dialogFinished, which writes its
 * field back and syncs again for the next. Entries are known by their index in m_presentations, so
 * none may be removed or reordered.
 */
#include "ui/kit/PresentationQueue.h"

#include "ui/kit/WindowFitting.h"

#include <QDialog>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>

namespace quorvelle::ui {

PresentationQueue::PresentationQueue(QWidget& window) : QObject(&window), m_window(window) {}

PresentationQueue::~PresentationQueue() {
    // The window is going: its dialog goes with it and no field is written back, so a new window
    // shows whatever is still asked for.
    if (m_dialog) {
        // Cut off first, so nothing the dialog emits while it is destroyed reaches dialogFinished.
        m_dialog->disconnect(this);
        delete m_dialog;
    }
}

// Not to be called from a presentation's own callbacks: the code that runs them holds references
// into the vector, which growing it would invalidate.
void PresentationQueue::add(Presentation presentation) {
    m_presentations.push_back(std::move(presentation));
}

QString PresentationQueue::currentName() const {
    // m_current means something only while m_dialog is set.
    return m_dialog ? m_presentations[m_current].name : QString();
}

QStringList PresentationQueue::waitingNames() const {
    QStringList names;
    for (std::size_t index : m_waiting)
        names << m_presentations[index].name;
    return names;
}

void PresentationQueue::sync() {
    // A write-back or a withdrawal can change fields, which calls back here: run again afterwards
    // instead of nesting.
    if (m_syncing) {
        m_syncAgain = true;
        return;
    }
    m_syncing = true;
    do {
        m_syncAgain = false;
        if (m_dialog) {
            const Presentation& shown = m_presentations[m_current];
            const bool stale =
                !shown.isRequested() || (shown.identity && shown.identity() != m_currentIdentity);
            if (stale) {
                m_withdrawing = true;
                // reject() runs dialogFinished before it returns; the flag keeps that from writing
                // back a field that has already moved on.
                m_dialog->reject();
                m_withdrawing = false;
            }
        }
        std::erase_if(m_waiting, [this](std::size_t index) { return !m_presentations[index].isRequested(); });
        // A dialog just withdrawn because its item changed is still asked for, so it is queued
        // again here, behind those already waiting.
        for (std::size_t index = 0; index < m_presentations.size(); ++index) {
            const bool shown = m_dialog && index == m_current;
            const bool waiting = std::find(m_waiting.begin(), m_waiting.end(), index) != m_waiting.end();
            if (!shown && !waiting && m_presentations[index].isRequested())
                m_waiting.push_back(index);
        }
        if (!m_dialog && !m_waiting.empty() && m_window.isVisible()) {
            const std::size_t next = m_waiting.front();
            m_waiting.pop_front();
            show(next);
        }
    } while (m_syncAgain);
    m_syncing = false;
}

void PresentationQueue::show(std::size_t index) {
    const Presentation& presentation = m_presentations[index];
    QDialog* dialog = presentation.make(&m_window);
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(presentation.name);
    // dialogFinished still uses the dialog and disposes of it itself.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::WindowModal);
    // Centred on the window, whole on its screen; an alert sizes itself as it shows, and Qt centres it.
    if (!qobject_cast<QMessageBox*>(dialog))
        fitWindowIntoScreen(*dialog, &m_window);
    // Set before open(), so that a sync() called while the dialog opens finds it as the current
    // one.
    m_current = index;
    m_dialog = dialog;
    m_currentIdentity = presentation.identity ? presentation.identity() : QVariant();
    connect(dialog, &QDialog::finished, this, [this, dialog] { dialogFinished(dialog); });
    dialog->open();
    emit presented(presentation.name);
}

void PresentationQueue::dialogFinished(QDialog* dialog) {
    if (dialog != m_dialog)
        return;
    const Presentation& presentation = m_presentations[m_current];
    const bool writeBack = !m_withdrawing;
    // Cleared before the write-back, so a sync() the field's change sets off sees no open dialog
    // and can show the next.
    m_dialog = nullptr;
    dialog->hide();
    // Deleted later, as this runs inside the dialog's own signal.
    dialog->deleteLater();
    if (writeBack && presentation.writeBack)
        presentation.writeBack();
    emit closed(presentation.name);
    // In a withdrawal the loop in sync() is still running and goes on by itself.
    if (!m_withdrawing)
        sync();
}

} // namespace quorvelle::ui
