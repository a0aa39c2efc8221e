/*
 * Merges changes into one queued call of the reaction.
 */
#include "state/ChangeTracker.h"

namespace quorvelle {

ChangeTracker::ChangeTracker(std::function<void()> reaction, QObject* parent)
    : QObject(parent), m_reaction(std::move(reaction)) {}

void ChangeTracker::changed() {
    if (std::exchange(m_posted, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the reaction, so a change the reaction itself makes posts another
            // one.
            m_posted = false;
            m_reaction();
        },
        Qt::QueuedConnection);
}

} // namespace quorvelle
