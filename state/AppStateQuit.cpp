// AppState: quitting while a run, a tool install or a tool operation is under way.
#include "state/AppState.h"
#include "state/run/RunState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"

namespace quorvelle {

bool AppState::requestQuit() {
    if (!isWorkUnderWay())
        return true;
    // Once confirmed, the quit follows the work's end; asked again, it says what it waits for.
    if (!m_isQuitPending)
        setQuitConfirmationPresented(true);
    else if (m_toolState->isOperationActive())
        setQuitWaitPresented(true);
    return false;
}

void AppState::stopWorkAndQuit() {
    m_isQuitPending = true;
    // The normal Stop: the engine ends its tools and removes what they left half written, and the
    // run finishes as usual, so the run-in-progress flag is cleared.
    m_runState->cancel();
    m_installFlow->stop();
    // A tool operation is let finish, as the install flow's is: brew cut off mid-way leaves a formula
    // half in place. Should brew fall silent meanwhile, the waiting question offers to end it.
    if (m_toolState->isHomebrewSilent())
        setQuitWaitPresented(true);
    quitOnceWorkHasEnded();
}

void AppState::endHomebrewAndQuit() {
    m_isQuitPending = true;
    setQuitWaitPresented(false);
    m_runState->cancel();
    m_installFlow->stop();
    m_toolState->stopOperation();
    quitOnceWorkHasEnded();
}

void AppState::endToolOperationNow() {
    // The runner sends the signal to brew's process group, so what brew started ends with it.
    m_installFlow->stop();
    m_toolState->stopOperation();
}

void AppState::homebrewSilenceChanged() {
    if (m_isQuitPending && m_toolState->isHomebrewSilent())
        setQuitWaitPresented(true);
}

void AppState::quitOnceWorkHasEnded() {
    if (isWorkUnderWay())
        return;
    setQuitWaitPresented(false);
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
        if (!m_isQuitPending || isWorkUnderWay())
            return;
        m_isQuitPending = false;
        Q_EMIT readyToQuit();
    });
}

} // namespace quorvelle
