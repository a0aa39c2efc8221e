/*
 * Decides whether a run can start and, if not, which single obstacle to report. blocker() goes
 * through live state first and the plan's facts after it, returning at the first hit, while the
 * helpers above it word the answers for the plan's side. missingTools() supplies the test for
 * absent tools, and toolExecutables() and stepNamesNeedingTools() answer related questions about
 * the same tools. Nothing is kept between calls: each answer comes from the objects passed in or
 * referenced.
 */
#include "state/run/RunReadiness.h"

#include "core/files/ImageFormat.h"
#include "core/steps/AnyActionDefinition.h"
#include "execution/process/ToolCatalog.h"
#include "state/files/FileQueueState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolInstallFlow.h"
#include "state/tools/ToolState.h"

#include <QLocale>
#include <algorithm>

namespace quorvelle {

namespace {

RunBlocker busy(QString message) {
    return {RunBlocker::Kind::busy, std::move(message), {}};
}

RunBlocker notRunnable(QString message) {
    return {RunBlocker::Kind::notRunnable, std::move(message), {}};
}

// Reached only when the plan has no output files, so every path returns a blocker; the optional
// merely matches what blocker() returns. The empty queue is tested first: with neither files nor
// steps, the message asks for files.
std::optional<RunBlocker> nothingToProduce(const FileQueueState& queue, const PipelineState& steps) {
    if (queue.files().empty())
        return notRunnable(QStringLiteral("Add files to get started."));
    if (!steps.pipeline().enabledActions().empty())
        return notRunnable(QStringLiteral("None of these files can be processed by the current steps."));
    return notRunnable(QStringLiteral("Pick a Recipe or add a step to choose what happens to these files."));
}

// The order of the tests matters. An empty list ends the check even before the first tool refresh,
// so a plan that needs no tools is not held up by it.
std::optional<RunBlocker> toolsMissing(const ToolState& tools, const std::set<ToolID>& needed) {
    const std::vector<ToolID> missing = missingTools(tools, needed);
    if (missing.empty())
        return std::nullopt;
    // Until the first status refresh has been applied no tool has a status: none is known to be missing,
    // and Run must neither offer an install nor say how to get them.
    if (!tools.toolsChecked())
        return busy(QStringLiteral("Checking which tools are installed\u2026"));
    if (tools.hasHomebrew()) {
        QStringList names;
        for (ToolID tool : missing)
            names << definition(tool).displayName;
        return RunBlocker{RunBlocker::Kind::needsTools,
                          QLocale().createSeparatedList(names) + QStringLiteral(" will be installed first"),
                          missing};
    }
    // Nothing here can install them: the sentence says how to get them on this system.
    return RunBlocker{RunBlocker::Kind::needsHomebrew, missingSystemToolsSentence(missing, tools.osRelease()),
                      missing};
}

// Without a probe result no format can be ruled out, so the run is let through. The same holds
// when the plan does not need ImageMagick at all.
std::optional<RunBlocker> unwritableFormat(const ToolState& tools, const PlanFacts& plan) {
    const auto& capabilities = tools.magickCapabilities();
    if (!plan.requiredTools.contains(ToolID::imageMagick) || !capabilities)
        return std::nullopt;
    std::vector<ImageFormat> unwritable;
    for (ImageFormat format : plan.imageMagickOutputFormats)
        if (!capabilities->writableFormats.contains(format))
            unwritable.push_back(format);
    if (unwritable.empty())
        return std::nullopt;
    // Only one format is named even when several are unwritable: the one with the lowest raw
    // value, so the same set of formats gives the same sentence each time.
    const ImageFormat first =
        *std::min_element(unwritable.begin(), unwritable.end(),
                          [](ImageFormat a, ImageFormat b) { return toRaw(a) < toRaw(b); });
    return notRunnable(QStringLiteral("The installed ImageMagick build can't write ") + kindText(first) +
                       QLatin1Char('.'));
}

} // namespace

std::optional<RunBlocker> RunReadiness::blocker() const {
    if (run.phase().is(RunState::Phase::Kind::running))
        return busy(QStringLiteral("A run is already in progress."));
    if (installFlow.phase().isInstalling())
        return busy(QStringLiteral("Installing what this run needs. It starts when that is done."));
    if (tools.isOperationActive())
        return busy(QStringLiteral("A tool operation is running. Wait for it to finish."));
    if (queue.activeIngestCount() > 0)
        return busy(QStringLiteral("Files are still being added."));
    if (recipes.isImporting())
        return busy(QStringLiteral("A Recipe is being imported."));
    // This has to come before the checks below, because the plan facts are the preview's: while it
    // is stale they may describe earlier steps or files, and a verdict on them could be wrong.
    if (preview.isStale(steps.pipeline(), queue.files()))
        return busy(QStringLiteral("Updating the preview\u2026"));

    // Tools and formats are looked at only once something would be produced, so an empty queue
    // never leads to an offer to install tools.
    if (plan.outputFileCount == 0)
        return nothingToProduce(queue, steps);
    if (auto missing = toolsMissing(tools, plan.requiredTools))
        return missing;
    return unwritableFormat(tools, plan);
}

// A tool without a status is left out of both maps. Path and version are filled independently, so
// a tool can have an entry in one map and none in the other.
ToolExecutables toolExecutables(const ToolState& tools, const std::set<ToolID>& needed) {
    ToolExecutables result;
    for (ToolID tool : needed) {
        const auto status = tools.statuses().find(tool);
        if (status == tools.statuses().end())
            continue;
        if (status->second.executableURL)
            result.executables[tool] = *status->second.executableURL;
        if (status->second.installedVersion)
            result.versions[tool] = *status->second.installedVersion;
    }
    // The version the probe read is the one the build reports, whether or not this run uses it.
    if (const auto& capabilities = tools.magickCapabilities())
        result.versions[ToolID::imageMagick] = capabilities->version;
    return result;
}

// Only a tool with no status or with notInstalled is listed; a tool in any other state counts as
// present. The final sort fixes the order, which matters because RunBlocker's equality compares
// the lists element by element.
std::vector<ToolID> missingTools(const ToolState& tools, const std::set<ToolID>& needed) {
    std::vector<ToolID> missing;
    for (ToolID tool : needed) {
        const auto status = tools.statuses().find(tool);
        if (status == tools.statuses().end() || status->second.state == ManagedToolState::notInstalled)
            missing.push_back(tool);
    }
    return sortedByRawValue(std::move(missing));
}

// Steps whose definition is not found are skipped. Repeats are dropped by display name, so two
// enabled steps of the same kind that both use a listed tool give one name, at the first one's
// position.
QStringList stepNamesNeedingTools(const Pipeline& pipeline, const std::vector<ToolID>& tools) {
    QStringList names;
    for (const ActionInstance& step : pipeline.enabledActions()) {
        const AnyActionDefinition* kind = AnyActionDefinition::lookup(step.definitionID);
        if (!kind)
            continue;
        // The needs are worked out from this step's own parameters, so two steps of one kind can
        // differ here.
        const std::set<ToolID> needed = kind->requiredToolsFor(step.parameterData);
        const bool uses =
            std::any_of(tools.begin(), tools.end(), [&](ToolID tool) { return needed.contains(tool); });
        if (uses && !names.contains(kind->displayName))
            names << kind->displayName;
    }
    return names;
}

} // namespace quorvelle
