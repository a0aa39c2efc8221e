#pragma once

#include <QObject>
#include <functional>

namespace quorvelle {

// One reaction to any number of changes: the first change posts the reaction to the event loop,
// further changes before it runs join it, and the tracker re-arms when the reaction runs. So several
// edits in one turn of the event loop lead to one reaction, which sees all of them.
class ChangeTracker : public QObject {
    Q_OBJECT
public:
    explicit ChangeTracker(std::function<void()> reaction, QObject* parent = nullptr);

    // Any emission of the signal counts as a change.
    template <typename Sender, typename Signal> void watch(const Sender* sender, Signal signal) {
        connect(sender, signal, this, &ChangeTracker::changed);
    }

    void changed();

private:
    std::function<void()> m_reaction;
    bool m_posted = false;
};

} // namespace quorvelle
