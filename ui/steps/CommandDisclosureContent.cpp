/*
 * Works out what to show for one step: finds the first planned file that has the step in one of
 * its groups, asks CommandPreview for the step's commands on it, and returns them with a note, or
 * a sentence when there is no such file or no command.
 */
#include "ui/steps/CommandDisclosureContent.h"

#include "core/text/ShownNames.h"

#include <QCoreApplication>
#include <algorithm>

namespace quorvelle::ui {

CommandDisclosureContent CommandDisclosureContent::forStep(const QUuid& stepID, const ExecutionPlan& plan,
                                                           const CommandPreview::ProgramNames& names) {
    // Only this first file counts: if it yields no commands, later files are not tried.
    const auto file = std::ranges::find_if(plan.files, [&](const PlannedFile& planned) {
        return std::ranges::any_of(planned.stepGroups,
                                   [&](const AppliedSteps& group) { return group.actionID == stepID; });
    });
    if (file == plan.files.end())
        return {Kind::noFile,
                QCoreApplication::translate("CommandDisclosure",
                                            "Add a file this step works on to see its command."),
                {}};
    QList<CommandPreview::Command> commands = CommandPreview::commandsForStep(stepID, *file, names);
    if (commands.isEmpty())
        return {Kind::noTool,
                QCoreApplication::translate("CommandDisclosure",
                                            "No tool runs for this step. Quorvelle sets the name itself."),
                {}};
    QString note = QStringLiteral("Shown for “%1”. The run uses temporary copies.")
                       .arg(shownName(file->input.displayName));
    // Tells the reader that the line shown is not a separate call in the run.
    if (CommandPreview::sharesImageMagickCall(stepID, *file))
        note +=
            QStringLiteral(" ImageMagick runs this in one call with this file’s other ImageMagick steps.");
    return {Kind::commands, note, std::move(commands)};
}

// No line feed follows the last command, and without commands the result is empty.
QString CommandDisclosureContent::copiedText() const {
    QStringList lines;
    for (const CommandPreview::Command& command : commands)
        lines << command.shellLine();
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvelle::ui
