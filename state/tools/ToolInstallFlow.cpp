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
        setPhase(Phase::installing(tool, int(m_next) + 1, int(m_tools.size())));
        m_installRunning = m_toolState->install(tool, [this, guard = QPointer(this), tool] {
            if (guard)
                toolInstalled(tool);
        });
        return;
    }
    const bool stopped = m_isStopping;
    setPhase(Phase::idle());
    finish(stopped);
}

void ToolInstallFlow::toolInstalled(ToolID tool) {
    m_installRunning = false;
    // A stopped install ends the flow as stopped, whether or not brew got the tool in place.
    if (!m_isStopping && !(m_toolState && m_toolState->isInstalled(tool))) {
        fail(tool);
        return;
    }
    ++m_next;
    installNext();
}

void ToolInstallFlow::fail(ToolID tool) {
    const auto error = m_toolState ? m_toolState->lastOperationError() : std::nullopt;
    setPhase(Phase::failed(tool, error.value_or(QStringLiteral("Homebrew didn't finish the install."))));
    finish(std::nullopt);
}

void ToolInstallFlow::finish(std::optional<bool> result) {
    setStopping(false);
    m_tools.clear();
    m_next = 0;
    m_toolState = nullptr;
    if (Done done = std::exchange(m_done, {}))
        done(result);
}

void ToolInstallFlow::stop() {
    if (!m_phase.isInstalling())
        return;
    setStopping(true);
    // Only the flow's own install: an operation the tool setup started goes on.
    if (m_toolState && m_installRunning)
        m_toolState->stopOperation();
}

void ToolInstallFlow::clearFailure() {
    if (m_phase.kind == Phase::Kind::failed)
        setPhase(Phase::idle());
}

std::optional<QString> ToolInstallFlow::activityDetail(const std::optional<QString>& activity, ToolID tool) {
    if (!activity)
        return std::nullopt;
    const ToolDefinition& entry = definition(tool);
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
