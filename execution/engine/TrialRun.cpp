/*
 * Decides whether a single planned file can be tried out, runs the engine on it in a fresh folder,
 * and words the answers for display. unavailability() is the gate, and message() turns its answer
 * into a sentence. run() repeats none of those checks, so callers ask the gate first. While the
 * engine works, run() keeps the latest terminal state the events report, then maps it to a result,
 * a failure or a cancellation.
 */
#include "execution/engine/TrialRun.h"

#include "core/plan/ExecutionPlan.h"
#include "core/plan/PlanExplanations.h"
#include "execution/engine/RunSummary.h"
#include "execution/operations/FileOperations.h"

#include <QLocale>
#include <QStringList>
#include <QUuid>
#include <cmath>
#include <mutex>

namespace quorvelle {

QString TrialRun::message(const Unavailable& unavailable, bool runInstallsTools) {
    if (const auto* noOutput = std::get_if<NoOutput>(&unavailable))
        return noOutput->reason;
    if (const auto* needsTools = std::get_if<NeedsTools>(&unavailable)) {
        QStringList names;
        for (ToolID tool : needsTools->tools)
            names << definition(tool).displayName;
        const QString list = QLocale().createSeparatedList(names);
        const bool one = names.size() == 1;
        if (!runInstallsTools)
            return list + (one ? QStringLiteral(" isn't installed. Tool Setup shows how to get it.")
                               : QStringLiteral(" aren't installed. Tool Setup shows how to get them."));
        return list + (one ? QStringLiteral(" isn't installed yet. Run installs it.")
                           : QStringLiteral(" aren't installed yet. Run installs them."));
    }
    if (std::holds_alternative<NotAnImage>(unavailable))
        return QStringLiteral("The preview shows images for now.");
    return QStringLiteral("No step changes this file.");
}

std::optional<QString> TrialRun::sizeChangeText(std::int64_t sourceBytes, std::int64_t resultBytes) {
    if (sourceBytes <= 0)
        return std::nullopt;
    if (resultBytes == sourceBytes)
        return QStringLiteral("Same size");
    if (resultBytes > sourceBytes) {
        // Rounded down, so growth is never overstated: 1000 to 1129 bytes is 12.9 and reads "12%
        // larger", while 1000 to 1009 is 0.9 and takes the "under 1%" wording.
        const double percent = std::floor(static_cast<double>(resultBytes - sourceBytes) /
                                          static_cast<double>(sourceBytes) * 100.0);
        if (percent < 1)
            return QStringLiteral("under 1% larger");
        return QString::number(percent, 'f', 0) + QStringLiteral("% larger");
    }
    // Only a smaller result gets this far, and it takes its wording from the run summary.
    RunSummary summary;
    summary.originalBytes = sourceBytes;
    summary.outputBytes = resultBytes;
    return summary.savingsText();
}

std::optional<TrialRun::Unavailable> TrialRun::unavailability(const PlannedFile& file,
                                                              const std::set<ToolID>& readyTools) {
    // The order of the checks decides which reason is given when several apply: the file's kind
    // comes first, missing tools last, so nobody is told to install tools for a file that could
    // not be shown anyway.
    if (!file.input.fileKind.is<FileKind::Image>())
        return NotAnImage{};
    if (!file.resolvedFileName) {
        const QStringList lines = explanationLines(file);
        return NoOutput{lines.isEmpty() ? QStringLiteral("No step runs on this file.") : lines.first()};
    }
    if (!file.finalState || !file.finalState->format)
        return NotAnImage{};
    if (file.steps.empty())
        return Unchanged{};
    std::vector<ToolID> missing;
    // Wrapping the file in a plan of its own limits the required tools to those its steps need.
    for (ToolID tool : ExecutionPlan{{file}}.requiredTools())
        if (!readyToolsContains(tool, readyTools))
            missing.push_back(tool);
    if (!missing.empty())
        return NeedsTools{sortedByRawValue(std::move(missing))};
    return std::nullopt;
}

TrialRun::Outcome TrialRun::run(const PlannedFile& file, const std::filesystem::path& folder,
                                const ExecutionEngine& engine, std::stop_token stopToken) {
    if (stopToken.stop_requested())
        return Cancelled{};
    // A new UUID for each call keeps trials that share the folder from meeting each other's
    // output.
    const std::filesystem::path outputFolder =
        folder / QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    PlannedFile trial = file;
    trial.destinationFolder = outputFolder;

    // Guards latest, which the engine's event callback writes and this function reads afterwards.
    std::mutex mutex;
    std::optional<RunFileState> latest;
    engine.run(
        ExecutionPlan{{trial}}, std::nullopt,
        [&](const ExecutionEvent& event) {
            if (event.kind == ExecutionEvent::Kind::fileState && event.state.isTerminal()) {
                std::lock_guard lock(mutex);
                latest = event.state;
            }
        },
        stopToken);

    // Tested before the state is looked at: a trial that completed just as the stop came is still
    // thrown away with its output.
    if (stopToken.stop_requested()) {
        removeTree(outputFolder);
        return Cancelled{};
    }
    std::lock_guard lock(mutex);
    // The engine returned without reporting a terminal state for the file, so there is no message
    // of its own to pass on.
    if (!latest)
        return Failed{QStringLiteral("The preview couldn't be made.")};
    switch (latest->kind) {
    case RunFileState::Kind::completed:
        return Result{latest->outputURL, latest->outputByteCount};
    case RunFileState::Kind::failed:
        return Failed{latest->message};
    // A terminal state other than completed or failed counts as cancelled.
    default:
        return Cancelled{};
    }
}

bool readyToolsContains(ToolID tool, const std::set<ToolID>& readyTools) {
    return readyTools.contains(tool);
}

} // namespace quorvelle
