/*
 * Works through a list of tools one at a time, skipping the installed ones and waiting for
 * ToolState to call back after each install. installTools sets up the run, installNext starts one
 * install and returns, and toolInstalled either advances to the next tool or ends in fail. Both
 * endings pass through finish, which clears the run's state before it reports the result. Stop
 * only sets a flag, which installNext reads between tools.
 */
#include "state/tools/ToolInstallFlow.h"

#include "execution/process/ToolCatalog.h"
#include "state/tools/ToolState.h"

namespace quorvelle {

ToolInstallFlow::ToolInstallFlow(QObject* parent) : QObject(parent) {}

void ToolInstallFlow::setRequest(std::optional<ToolInstallRequest> request) {
    if (request == m_request)
        return;
    m_request = std::move(request);
    emit requestChanged();
}

void ToolInstallFlow::installTools(std::vector<ToolID> tools, ToolState& toolState, Done done) {
    if (m_phase.isInstalling()) {
        // The second request is answered at once, and the running install keeps its own tools and
        // callback.
        if (done)
            done(std::nullopt);
        return;
    }
    setStopping(false);
    m_tools = std::move(tools);
    m_next = 0;
    m_toolState = &toolState;
    m_done = std::move(done);
    installNext();
}

void ToolInstallFlow::installNext() {
    while (m_next < m_tools.size() && !m_isStopping) {
        const ToolID tool = m_tools[m_next];
        if (!m_toolState) {
            fail(tool);
            return;
        }
        // Installed, also when outdated: nothing to do for it.
        if (m_toolState->isInstalled(tool)) {
            ++m_next;
            continue;
        }
        // Skipped tools keep their place in the count: if the first of two is already installed,
        // the second shows as 2 of 2.
        setPhase(Phase::installing(tool, int(m_next) + 1, int(m_tools.size())));
        // The callback may arrive after the flow is destroyed; the guard is tested before any
        // member is touched.
        m_toolState->install(tool, [this, guard = QPointer(this), tool] {
            if (guard)
                toolInstalled(tool);
        });
        return;
    }
    // A Stop asked during the last install still ends as stopped, although no tool was left to
    // start.
    const bool stopped = m_isStopping;
    setPhase(Phase::idle());
    finish(stopped);
}

void ToolInstallFlow::toolInstalled(ToolID tool) {
    // Also with Stop pending: the install that was let finish has failed, and says so.
    if (!(m_toolState && m_toolState->isInstalled(tool))) {
        fail(tool);
        return;
    }
    ++m_next;
    installNext();
}

void ToolInstallFlow::fail(ToolID tool) {
    // The error is read first because finish drops the pointer to ToolState.
    const auto error = m_toolState ? m_toolState->lastOperationError() : std::nullopt;
    setPhase(Phase::failed(tool, error.value_or(QStringLiteral("Homebrew didn't finish the install."))));
    finish(std::nullopt);
}

void ToolInstallFlow::finish(std::optional<bool> result) {
    setStopping(false);
    m_tools.clear();
    m_next = 0;
    m_toolState = nullptr;
    // m_done is emptied before the call, so the callback can start a new install without its own
    // callback being wiped afterwards.
    if (Done done = std::exchange(m_done, {}))
        done(result);
}

void ToolInstallFlow::stop() {
    // brew is never interrupted: a formula cut off mid-install stays half in place. The tool under
    // way finishes and the loop starts no further one.
    if (m_phase.isInstalling())
        setStopping(true);
}

void ToolInstallFlow::clearFailure() {
    if (m_phase.kind == Phase::Kind::failed)
        setPhase(Phase::idle());
}

std::optional<QString> ToolInstallFlow::activityDetail(const std::optional<QString>& activity, ToolID tool) {
    if (!activity)
        return std::nullopt;
    const ToolDefinition& entry = definition(tool);
    // The text may use either the formula or the display name, so both are compared, ignoring
    // case; any longer text is kept.
    for (const QString& name : {entry.formula, entry.displayName})
        if (activity->compare(QStringLiteral("installing ") + name, Qt::CaseInsensitive) == 0)
            return std::nullopt;
    return activity;
}

void ToolInstallFlow::setPhase(Phase phase) {
    if (phase == m_phase)
        return;
    m_phase = std::move(phase);
    emit phaseChanged();
}

void ToolInstallFlow::setStopping(bool stopping) {
    if (stopping == m_isStopping)
        return;
    m_isStopping = stopping;
    emit isStoppingChanged();
}

} // namespace quorvelle
