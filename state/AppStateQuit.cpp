// AppState: quitting while a run or a tool install is under way.
#include "state/AppState.h"
#include "state/run/RunState.h"
#include "state/tools/ToolInstallFlow.h"

namespace quorvelle {

bool AppState::requestQuit() {
    if (!isRunOrInstallUnderWay())
        return true;
    // Once confirmed, the quit follows the work's end; it is not asked again.
    if (!m_isQuitPending)
        setQuitConfirmationPresented(true);
    return false;
}

void AppState::stopWorkAndQuit() {
    m_isQuitPending = true;
    // The normal Stop: the engine ends its tools and removes what they left half written, and the
    // run finishes as usual, so the run-in-progress flag is cleared.
    m_runState->cancel();
    m_installFlow->stop();
    quitOnceWorkHasEnded();
}

void AppState::quitOnceWorkHasEnded() {
    if (isRunOrInstallUnderWay())
        return;
    // The question asked still stands when the work ends on its own: there is nothing left to stop,
    // so the quit it was asked for goes ahead.
    if (m_isQuitConfirmationPresented) {
        setQuitConfirmationPresented(false);
        m_isQuitPending = true;
    }
    if (!m_isQuitPending)
        return;
    // After the turn that ended the work, so the run's finish and the install flow's end are complete.
    later([this] {
        if (!m_isQuitPending || isRunOrInstallUnderWay())
            return;
        m_isQuitPending = false;
        Q_EMIT readyToQuit();
    });
}

} // namespace quorvelle
