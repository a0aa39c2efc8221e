/*
 * Gathers the settings, the tools, the pipeline, the current plan and the event history into one
 * value that no longer depends on the live state. The home folder is read once, and the paths
 * taken from the tool state are shortened with it before they are stored, so whoever prints the
 * facts need not do it. State words and path shortening come from the report's helpers, while the
 * report in turn takes the facts gathered here.
 */
#include "ui/windows/DiagnosticsFacts.h"

#include "core/plan/ExecutionPlan.h"
#include "execution/process/ToolCatalog.h"
#include "recipes/Recipe.h"
#include "state/AppState.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunConcurrency.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "state/tools/ToolState.h"
#include "ui/tools/SystemRoute.h"
#include "ui/windows/DiagnosticsReport.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QSysInfo>
#include <algorithm>

// Set by the build for this file: CMake's configuration name.
#ifndef QUORVELLE_BUILD_CONFIGURATION
#define QUORVELLE_BUILD_CONFIGURATION ""
#endif

namespace quorvelle::ui {
namespace {

QString textOrUnknown(const QString& text) {
    return text.isEmpty() ? QStringLiteral("?") : text;
}

// The word Tool Setup's badge shows, and where a ready tool came from: a report is read by someone who
// cannot see the window.
QString toolStateWord(const ToolState& tools, ToolID tool, const QString& home) {
    const ToolDisplayState::Kind kind = tools.displayState(tool).kind;
    // Only a ready tool that came from the system gets its origin added; in other states the word
    // stands alone.
    if (kind == ToolDisplayState::Kind::ready && tools.isFromSystem(tool))
        return withOrigin(diagnosticsStateWord(kind), toolCopy(tools, tool),
                          abbreviatedPath(foundFolder(tools, tool), home));
    // Where tools install through the system, a missing Homebrew does not explain the tool's
    // absence, so the plain word is used.
    if (kind == ToolDisplayState::Kind::homebrewMissing && installsThroughSystem(tools))
        return diagnosticsStateWord(ToolDisplayState::Kind::notInstalled);
    return diagnosticsStateWord(kind);
}

} // namespace

SystemFacts SystemFacts::current() {
    QString kernelType = QSysInfo::kernelType();
    // An empty string has no first character to write to. Otherwise "linux" becomes "Linux" and is
    // joined with the kernel version below.
    if (!kernelType.isEmpty())
        kernelType[0] = kernelType[0].toUpper();
    return {QSysInfo::prettyProductName(), kernelType + QLatin1Char(' ') + QSysInfo::kernelVersion(),
            QSysInfo::currentCpuArchitecture(), activeProcessorCount(), QLocale().name()};
}

QString buildConfigurationName() {
    return buildConfigurationWord(QStringLiteral(QUORVELLE_BUILD_CONFIGURATION));
}

QString buildConfigurationWord(const QString& cmakeConfiguration) {
    // CMake's optimising configurations (Release, RelWithDebInfo, MinSizeRel) mean nothing to whoever
    // reads a report: a build is a release or a debug one.
    const bool debug = cmakeConfiguration.isEmpty() ||
                       cmakeConfiguration.compare(QLatin1String("Debug"), Qt::CaseInsensitive) == 0;
    return debug ? QStringLiteral("Debug") : QStringLiteral("Release");
}

DiagnosticsFacts DiagnosticsFacts::read(const AppState& appState, const AppVersion& version) {
    const QString home = QDir::homePath();
    DiagnosticsFacts facts;
    facts.version = version;
    facts.bundleIdentifier = textOrUnknown(QGuiApplication::desktopFileName());
    facts.recipeSchemaVersion = currentRecipeSchemaVersion;
    facts.configuration = buildConfigurationName();
    facts.system = SystemFacts::current();
    facts.reduceEnergyUse = appState.settings().reduceEnergyUse();

    const ToolState& tools = appState.toolState();
    facts.homebrewChecked = tools.homebrewChecked();
    // This is a copy, so shortening its paths leaves the tool state's own paths usable for running
    // Homebrew.
    if (std::optional<HomebrewInstallation> homebrew = tools.homebrew()) {
        homebrew->executableURL = abbreviatedPath(homebrew->executableURL, home);
        homebrew->prefix = abbreviatedPath(homebrew->prefix, home);
        facts.homebrew = std::move(homebrew);
    }
    // A tool without a status entry still gets a row: its state word is filled in, and its version
    // and executable stay unset.
    for (const ToolDefinition& tool : toolDefinitions()) {
        ToolFacts row{tool.displayName, toolStateWord(tools, tool.id, home), std::nullopt, std::nullopt};
        if (const auto status = tools.statuses().find(tool.id); status != tools.statuses().end()) {
            row.installedVersion = status->second.installedVersion;
            // A status may exist without an executable, so the path is tested separately from the
            // entry.
            if (status->second.executableURL)
                row.executable = abbreviatedPath(*status->second.executableURL, home);
        }
        facts.tools.push_back(std::move(row));
    }

    facts.stepCount = static_cast<qsizetype>(appState.pipelineState().pipeline().actions.size());
    const ExecutionPlan& plan = appState.previewState().plan();
    // The plan gives tool IDs; the report needs names, so each ID is looked up in the catalog
    // before sorting.
    for (ToolID tool : plan.requiredTools())
        facts.requiredToolNames << definition(tool).displayName;
    // By character code, so capitalised names come before lower-case ones.
    std::sort(facts.requiredToolNames.begin(), facts.requiredToolNames.end());
    facts.eligibleFileCount = plan.outputFileCount();
    facts.warningFileCount = plan.warningFileCount();
    // Two unsupported files and one failed file are reported as 3.
    facts.unsupportedFileCount = plan.unsupportedFileCount() + plan.failedFileCount();
    facts.events = appState.diagnostics().events();
    return facts;
}

} // namespace quorvelle::ui
