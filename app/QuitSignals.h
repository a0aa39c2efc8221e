#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>
#include <vector>

namespace quorvelle {

// SIGTERM (a logout, a service manager), SIGHUP (a closed terminal) and SIGINT (Ctrl+C in one) are
// turned into `received` on the GUI thread, so that the program ends through its own quit: a run
// stops as Stop stops it and nothing half written stays. The handlers only write a byte to a pipe,
// the one thing a signal handler may safely do. A signal ignored when the program started (nohup's
// SIGHUP) stays ignored. One instance at a time.
class QuitSignals final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuitSignals)

public:
    explicit QuitSignals(QObject* parent = nullptr);
    // Gives the signals it handled their default actions back.
    ~QuitSignals() override;

Q_SIGNALS:
    void received(int signal);

private:
    int m_pipe[2] = {-1, -1};
    std::vector<int> m_handled;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace quorvelle
