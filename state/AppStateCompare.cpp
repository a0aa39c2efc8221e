// AppState: what the comparison window asks of the file selection, and its trial engine.
#include "state/AppState.h"
#include "state/files/FileQueueState.h"
#include "state/focus/DisplayedPlan.h"
#include "state/run/RunState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"

namespace quorvelle {

std::optional<int> AppState::selectedFileIndex() const {
    const QSet<QUuid>& selection = m_fileQueue->selection();
    if (selection.isEmpty())
        return std::nullopt;
    const std::vector<InputFile>& files = m_fileQueue->files();
    for (std::size_t i = 0; i < files.size(); ++i)
        if (selection.contains(files[i].id))
            return int(i);
    return std::nullopt;
}

std::optional<PlannedFile> AppState::selectedPlannedFile() const {
    const std::optional<int> index = selectedFileIndex();
    if (!index)
        return std::nullopt;
    const QUuid& id = m_fileQueue->files()[std::size_t(*index)].id;
    // The run's frozen plan while one exists, else the preview's: usually in the queue's order.
    const std::vector<PlannedFile>& planned = displayedPlan(*m_runState, *m_previewState).files;
    // The same index is tried first and counts only if the id matches. The scan below covers a
    // plan whose order or length differs from the queue's, as a frozen plan's can once files were
    // added or removed.
    if (std::size_t(*index) < planned.size() && planned[std::size_t(*index)].id() == id)
        return planned[std::size_t(*index)];
    for (const PlannedFile& file : planned)
        if (file.id() == id)
            return file;
    return std::nullopt;
}

std::optional<ComparePreview::Hold> AppState::comparePreviewHold() const {
    // The run is asked about first, so it names the reason when tools are being changed as well.
    if (m_runState->phase().is(RunState::Phase::Kind::running))
        return ComparePreview::Hold::running;
    if (m_installFlow->phase().isInstalling() || m_toolState->isOperationActive())
        return ComparePreview::Hold::changingTools;
    return std::nullopt;
}

bool AppState::canMoveSelection(int offset) const {
    const auto count = qsizetype(m_fileQueue->files().size());
    const std::optional<int> index = selectedFileIndex();
    // With nothing selected, a move in either direction is possible in a queue that has files,
    // because moveSelection() then picks the first one whatever the offset.
    if (!index)
        return count > 0;
    // The sum is signed, so a step back from index 0 gives -1 and is refused instead of wrapping
    // round to a huge index.
    const qsizetype target = qsizetype(*index) + offset;
    return target >= 0 && target < count;
}

void AppState::moveSelection(int offset) {
    const std::vector<InputFile>& files = m_fileQueue->files();
    if (files.empty())
        return;
    const std::optional<int> index = selectedFileIndex();
    const qsizetype target = index ? qsizetype(*index) + offset : 0;
    if (target < 0 || target >= qsizetype(files.size()))
        return;
    m_fileQueue->setSelection({files[std::size_t(target)].id});
}

ExecutionEngine AppState::makeTrialEngine(const PlannedFile& file) const {
    // A plan of this one file limits the lookup to the tools the file needs.
    ToolExecutables tools = toolExecutables(ExecutionPlan{{file}}.requiredTools());
    ExecutionEngine engine;
    engine.runner = m_environment.runner;
    engine.toolExecutables = std::move(tools.executables);
    engine.toolVersions = std::move(tools.versions);
    engine.toolsFromHomebrew = !m_toolState->installsThroughSystem();
    engine.concurrency = 1;
    return engine;
}

std::set<ToolID> AppState::readyTools() const {
    std::set<ToolID> ready;
    // Every state other than notInstalled counts as ready; a tool without a status entry is left
    // out.
    for (const auto& [tool, status] : m_toolState->statuses())
        if (status.state != ManagedToolState::notInstalled)
            ready.insert(tool);
    return ready;
}

// Calling this again with nothing changed is cheap, as show() returns on a request equal to the
// last one. The engine goes in as a function, so it is built only if no reason, hold or valid
// result settles the request first.
void AppState::showSelectionInComparison() {
    m_comparePreview->show(selectedPlannedFile(), readyTools(), comparePreviewHold(),
                           !m_toolState->installsThroughSystem(),
                           [this](const PlannedFile& file) { return makeTrialEngine(file); });
}

} // namespace quorvelle
