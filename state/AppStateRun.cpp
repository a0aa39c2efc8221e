// AppState: run readiness and run start.
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunConcurrency.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"

#include <QPointer>

namespace quorvelle {

std::optional<RunBlocker> AppState::runBlocker() const {
    return RunReadiness{*m_runState,    *m_installFlow,  *m_toolState,     *m_fileQueue,
                        *m_recipeState, *m_previewState, *m_pipelineState, planFacts()}
        .blocker();
}

const PlanFacts& AppState::planFacts() const {
    return m_planFacts.of(m_previewState->plan(), m_previewState->planSerial());
}

void AppState::requestRun() {
    requestRun(SourcesChecked::notYet);
}

void AppState::requestRun(SourcesChecked sources) {
    // What runs is made from the files as they are now, and the question counts their plan.
    if (sources == SourcesChecked::notYet && !isRunOrInstallUnderWay()) {
        if (readChangedSourcesFirst(AfterReread::run, [this] { requestRun(SourcesChecked::justNow); }))
            return;
        sources = SourcesChecked::justNow;
    }
    const std::optional<RunBlocker> blocker = runBlocker();
    if (blocker && blocker->kind == RunBlocker::Kind::needsTools) {
        // The install-and-run sheet shows while a request is set; an earlier failure is forgotten.
        m_installFlow->clearFailure();
        ToolInstallRequest request;
        request.tools = blocker->missingTools;
        request.stepNames = stepNamesNeedingTools(blocker->missingTools);
        request.warningCount = m_settings->confirmRunsWithWarnings() ? int(planFacts().warningFileCount) : 0;
        m_installFlow->setRequest(std::move(request));
        return;
    }
    // Any other blocker is already on screen.
    if (blocker)
        return;
    if (planFacts().warningFileCount > 0 && m_settings->confirmRunsWithWarnings())
        setRunConfirmationPresented(true);
    else
        // Checked above in this same turn; checking again would stat every file twice and start
        // the rounds of a file that keeps changing over again.
        startRun(sources);
}

void AppState::startRun() {
    startRun(SourcesChecked::notYet);
}

void AppState::startRun(SourcesChecked sources) {
    // Asked again: files, steps, tools or the run may have changed since the button was pressed.
    if (runBlocker())
        return;
    if (planFacts().outputFileCount == 0)
        return;
    // A source edited while the question or an install was open: its new plan is asked about first.
    if (sources == SourcesChecked::notYet &&
        readChangedSourcesFirst(AfterReread::run, [this] { startRun(SourcesChecked::justNow); }))
        return;
    ToolExecutables tools = toolExecutables(planFacts().requiredTools);
    m_runState->start(m_previewState->sharedPlan(), std::move(tools.executables), std::move(tools.versions),
                      runConcurrency(), std::nullopt, !m_toolState->installsThroughSystem());
}

void AppState::retryFailedFiles() {
    retryFailedFiles(SourcesChecked::notYet);
}

void AppState::retryFailedFiles(SourcesChecked sources) {
    if (!m_runState->phase().is(RunState::Phase::Kind::finished))
        return;
    // Each failed file is tried as it is now.
    if (sources == SourcesChecked::notYet &&
        readChangedSourcesFirst(AfterReread::retry, [this] { retryFailedFiles(SourcesChecked::justNow); }))
        return;
    const bool current = !m_previewState->isStale(m_pipelineState->pipeline(), m_fileQueue->files());
    // A failed file read again since the run planned it waits for its new plan rather than running
    // the old one, which would fail on it again.
    if (!current && m_runState->frozenPlan()) {
        for (const PlannedFile& planned : m_runState->frozenPlan()->files) {
            const auto state = m_runState->fileStates().constFind(planned.id());
            if (state == m_runState->fileStates().constEnd() || state->kind != RunFileState::Kind::failed)
                continue;
            if (const InputFile* queued = m_fileQueue->file(planned.id());
                queued && *queued != planned.input) {
                m_afterReread = AfterReread::retry;
                return;
            }
        }
    }
    m_runState->retryFailed(current ? m_previewState->plan() : ExecutionPlan{});
}

bool AppState::readChangedSourcesFirst(AfterReread action, std::function<void()> goOn) {
    // One request at a time: a press while the check is under way adds nothing to the one held.
    if (m_isCheckingSources)
        return true;
    const std::optional<bool> found =
        m_fileQueue->rereadChangedSources([this, action, goOn = std::move(goOn)](bool found) {
            m_isCheckingSources = false;
            if (holdForReread(action, found))
                return;
            // A quit asked for meanwhile goes ahead instead.
            if (!m_isQuitPending && !m_isQuitConfirmationPresented)
                goOn();
        });
    if (found)
        return holdForReread(action, *found);
    m_isCheckingSources = true;
    return true;
}

bool AppState::holdForReread(AfterReread action, bool found) {
    // A file written to all the time would hold the request for ever: after a few rounds it goes on,
    // and the run fails what is still changing.
    constexpr int rounds = 3;
    if ((!found && !m_fileQueue->isRereading()) || m_rereadRounds >= rounds) {
        m_rereadRounds = 0;
        return false;
    }
    ++m_rereadRounds;
    m_afterReread = action;
    return true;
}

void AppState::resumeAfterReread() {
    if (m_afterReread == AfterReread::nothing || m_fileQueue->isRereading() ||
        m_previewState->isStale(m_pipelineState->pipeline(), m_fileQueue->files()))
        return;
    const AfterReread action = std::exchange(m_afterReread, AfterReread::nothing);
    // Later, not inside the publication or the reread's delivery that called this.
    later([this, action] {
        if (action == AfterReread::run)
            requestRun();
        else
            retryFailedFiles();
    });
}

void AppState::installMissingToolsAndRun(ToolInstallRequest request) {
    m_installFlow->setRequest(std::nullopt); // closes the sheet
    if (isWorkUnderWay())
        return;
    QPointer<AppState> self(this);
    m_installFlow->installTools(std::move(request.tools), *m_toolState, [self](std::optional<bool> stopped) {
        // Only a flow that installed every tool and was not stopped goes on to the run.
        if (!self || !stopped || *stopped)
            return;
        // A quit asked for while it installed goes ahead instead.
        if (self->m_isQuitPending || self->m_isQuitConfirmationPresented)
            return;
        if (!self->runBlocker())
            self->startRun();
    });
}

ToolExecutables AppState::toolExecutables(const std::set<ToolID>& tools) const {
    return quorvelle::toolExecutables(*m_toolState, tools);
}

std::vector<ToolID> AppState::missingTools(const std::set<ToolID>& tools) const {
    return quorvelle::missingTools(*m_toolState, tools);
}

QStringList AppState::stepNamesNeedingTools(const std::vector<ToolID>& tools) const {
    return quorvelle::stepNamesNeedingTools(m_pipelineState->pipeline(), tools);
}

int AppState::runConcurrency() const {
    return quorvelle::runConcurrency(m_environment.processorCount(), m_settings->reduceEnergyUse());
}

} // namespace quorvelle
