/*
 * Chooses which row the bottom bar shows and words its texts, all from the values passed in, with
 * no state kept between calls. bottomBarRow picks the row. For the idle row, idleStatus turns a
 * blocker, the plan and the install phase into a symbol, text and action, and borrows statusLine
 * for the counts. runButton reads the same kind of blocker, so the button and the message beside
 * it agree when both are given the same one.
 */
#include "ui/workbench/BottomBarTexts.h"

#include "core/text/LocaleNumbers.h"
#include "execution/process/ToolCatalog.h"
#include "ui/kit/ToolNames.h"

#include <QKeySequence>
#include <algorithm>

namespace quorvelle::ui {
namespace {

// The Run menu command's shortcut, as the platform writes it.
QString runShortcutText() {
    return QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText);
}

// Exactly 1 takes the singular and any other count, 0 included, the plural. Both words are read as
// Latin-1.
QString counted(std::int64_t count, const char* one, const char* many) {
    return countText(count) + u' ' + QLatin1String(count == 1 ? one : many);
}

QString toolName(ToolID tool) {
    return definition(tool).displayName;
}

// "MozJPEG and oxipng aren't installed. Tool Setup says how to get them."
QString missingToolsShortly(const std::vector<ToolID>& tools) {
    // No missing tools gives an empty text, so the sentence is not built around an empty list of
    // names.
    if (tools.empty())
        return {};
    return toolNamesSentence(tools) +
           (tools.size() == 1 ? QStringLiteral(" isn't installed. Tool Setup says how to get it.")
                              : QStringLiteral(" aren't installed. Tool Setup says how to get them."));
}

} // namespace

BottomBarRow bottomBarRow(const BottomBarPhases& phases) {
    if (phases.running)
        return BottomBarRow::running;
    if (phases.installing)
        return BottomBarRow::installing;
    // Adding outranks finished: with 2 files being added while a run's results are on show, the
    // row is adding, and the results come back once the count drops to 0.
    if (phases.activeIngests >= 1)
        return BottomBarRow::adding;
    if (phases.finished)
        return BottomBarRow::results;
    return BottomBarRow::idle;
}

RunButton runButton(const std::optional<RunBlocker>& blocker) {
    if (!blocker)
        return {QStringLiteral("Run"), true, QStringLiteral("Run (%1)").arg(runShortcutText())};
    // Missing tools are the one blocker that leaves the button enabled, because pressing it starts
    // with the install. Every other kind disables it and gives its message as the tooltip.
    if (blocker->kind == RunBlocker::Kind::needsTools)
        return {QStringLiteral("Run…"), true,
                QStringLiteral("Install what's missing, then run (%1)").arg(runShortcutText())};
    return {QStringLiteral("Run"), false, blocker->message};
}

QString statusLine(const ExecutionPlan& plan, bool queueIsEmpty, const QString& ending, qsizetype leftOut) {
    // An empty queue with files left out goes on to the parts below, so that count is still told
    // instead of being hidden behind the invitation.
    if (queueIsEmpty && leftOut == 0)
        return QStringLiteral("Results go into a “Quorvelle Output” folder next to the originals");
    QStringList parts;
    if (const auto ready = plan.outputFileCount(); ready > 0)
        parts << counted(ready, "file ready", "files ready");
    if (const auto unchanged = plan.unchangedOutputCount(); unchanged > 0)
        parts << countText(unchanged) + (unchanged == 1 ? QStringLiteral(" copied as it is")
                                                        : QStringLiteral(" copied as they are"));
    // Two reasons share one word here: 2 unsupported files and 1 skipped file read as "3 skipped".
    if (const auto skipped = plan.unsupportedFileCount() + plan.skippedFileCount(); skipped > 0)
        parts << countText(skipped) + QStringLiteral(" skipped");
    if (const auto unreadable = plan.failedFileCount(); unreadable > 0)
        parts << countText(unreadable) + QStringLiteral(" can't be read");
    if (leftOut > 0)
        parts << countText(leftOut) + QStringLiteral(" left out: folders nested too deeply");
    if (const auto warnings = plan.warningFileCount(); warnings > 0)
        parts << counted(warnings, "warning", "warnings");
    // The ending is added whatever the counts are, so a plan with nothing to count still gives a
    // line.
    parts << ending;
    return parts.join(QStringLiteral(" · "));
}

IdleStatus idleStatus(const std::optional<RunBlocker>& blocker, const ExecutionPlan& plan, bool queueIsEmpty,
                      const ToolInstallFlow::Phase& install, qsizetype leftOut) {
    using Kind = RunBlocker::Kind;
    // A busy blocker is treated like no blocker: the line shows the counts and where results go.
    // This test also makes sure the blocker holds a value before the switch reads it.
    if (queueIsEmpty || !blocker || blocker->kind == Kind::busy) {
        const QString line =
            statusLine(plan, queueIsEmpty, QStringLiteral("results go to “Quorvelle Output”"), leftOut);
        return {IdleStatus::Symbol::none, line, line, IdleStatus::Action::none, {}};
    }
    switch (blocker->kind) {
    case Kind::notRunnable:
        return {IdleStatus::Symbol::none, blocker->message, blocker->message, IdleStatus::Action::none, {}};
    case Kind::needsHomebrew:
        return {IdleStatus::Symbol::shippingBox, blocker->message, blocker->message,
                IdleStatus::Action::setUpTools, missingToolsShortly(blocker->missingTools)};
    // needsTools goes on to the install check below. busy has already returned above and is listed
    // to complete the switch.
    case Kind::needsTools:
    case Kind::busy:
        break;
    }
    // A failed install matters while its tool is still among the missing ones. A failure of a tool
    // this run doesn't need falls through to the ordinary line.
    if (install.kind == ToolInstallFlow::Phase::Kind::failed &&
        std::ranges::find(blocker->missingTools, install.tool) != blocker->missingTools.end())
        return {IdleStatus::Symbol::warning,
                toolName(install.tool) + QStringLiteral(" couldn't be installed."),
                install.message,
                IdleStatus::Action::details,
                {}};
    // The text carries the counts with the blocker's message as their ending; the tooltip repeats
    // the message alone.
    return {IdleStatus::Symbol::shippingBox,
            statusLine(plan, queueIsEmpty, blocker->message, leftOut),
            blocker->message,
            IdleStatus::Action::none,
            {}};
}

QString installingTitle(ToolID tool, int position, int count) {
    if (count < 2)
        return QStringLiteral("Installing %1…").arg(toolName(tool));
    // The position is written as given, so it has to count from 1. Passing the three texts in one
    // call fills the places in a single pass, and a percent sign in a name can't be taken for a
    // place.
    return QStringLiteral("Installing %1 (%2 of %3)…")
        .arg(toolName(tool), numberText(position), numberText(count));
}

QString runProgressText(int done, int total) {
    return QStringLiteral("%1 of %2").arg(countText(done), countText(total));
}

} // namespace quorvelle::ui
