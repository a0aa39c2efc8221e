/*
 * Turns planned files into the texts, step marks and dimming that a view shows.
 * stepMarkForActionAndFile() is the centre: the mark lists, the summary and both dimming tests
 * draw on it, so a change there reaches them all. The explanation texts take another path,
 * straight from the file's status, warnings, skips and execution steps. Nothing is stored between
 * calls.
 */
#include "core/plan/PlanExplanations.h"

#include "core/steps/AnyActionDefinition.h"

#include <QLocale>
#include <algorithm>

namespace quorvelle {
namespace {

// For the name "Resize Image", the reason "Resize is not needed" is returned alone, while "Already
// small" becomes "Resize Image: Already small". The test is a plain prefix match, so "Resized
// before" counts as a match too.
QString skipLine(const ActionSkip& skip) {
    const QStringList words = skip.actionName.split(u' ', Qt::SkipEmptyParts);
    // A name made only of spaces splits into no words, and first() must not be called on an empty
    // list.
    const QString firstWord = words.isEmpty() ? skip.actionName : words.first();
    if (skip.reason.startsWith(firstWord, Qt::CaseSensitive))
        return skip.reason;
    return skip.actionName + QStringLiteral(": ") + skip.reason;
}

// The pointer leads into the caller's vector and holds only while that vector lives unchanged;
// null means the id is absent.
const ActionInstance* findAction(const std::vector<ActionInstance>& actions, const QUuid& id) {
    const auto found =
        std::ranges::find_if(actions, [&](const ActionInstance& action) { return action.id == id; });
    return found == actions.end() ? nullptr : &*found;
}

const PlannedFile* findFile(const std::vector<PlannedFile>& files, const QUuid& id) {
    const auto found = std::ranges::find_if(files, [&](const PlannedFile& file) { return file.id() == id; });
    return found == files.end() ? nullptr : &*found;
}

} // namespace

QStringList explanationLines(const PlannedFile& file) {
    QStringList lines;
    // At most one of these two lines appears, since a status holds a single case. It leads the
    // list because it explains why the file was not planned.
    if (const auto* unsupported = std::get_if<PlannedRowStatus::Unsupported>(&file.status.value))
        lines.append(unsupported->reason);
    else if (const auto* failed = std::get_if<PlannedRowStatus::Failed>(&file.status.value))
        lines.append(failed->message);
    for (const PipelineWarning& warning : file.warnings)
        lines.append(warning.message);
    for (const ActionSkip& skip : file.skips)
        lines.append(skipLine(skip));
    return lines;
}

QStringList stepDetailLines(const PlannedFile& file) {
    QStringList lines;
    for (const ExecutionStep& step : file.steps)
        if (QString detail = step.detailText(); !detail.isEmpty())
            lines.append(std::move(detail));
    return lines;
}

std::optional<QString> explanationText(const PlannedFile& file) {
    const QStringList lines = explanationLines(file) + stepDetailLines(file);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

// The order of the tests matters. A disabled action is off whatever the file's state, even while
// loading. The file's own status comes next, because an unsupported or failed file has no applied
// steps or skips to consult.
std::optional<StepMark> stepMarkForActionAndFile(const ActionInstance& action, const PlannedFile& file) {
    if (!action.isEnabled)
        return StepMark::off;
    if (file.status.is<PlannedRowStatus::Unsupported>())
        return StepMark::skips;
    if (file.status.is<PlannedRowStatus::Failed>())
        return StepMark::cannot;
    // Must precede the search below: a loading file may already list applied steps, but they rest
    // on provisional facts.
    if (file.status.is<PlannedRowStatus::Loading>())
        return std::nullopt;
    if (std::ranges::find(file.appliedActionIDs, action.id) != file.appliedActionIDs.end())
        return StepMark::runs;
    const auto skip = std::ranges::find_if(
        file.skips, [&](const ActionSkip& skip) { return skip.actionInstanceID == action.id; });
    // Only a skip of the problem kind means the step cannot run. An ordinary skip, or an action
    // the plan does not mention, falls through to skips.
    if (skip != file.skips.end() && skip->kind == ActionSkip::Kind::problem)
        return StepMark::cannot;
    return StepMark::skips;
}

std::optional<std::vector<StepMark>> stepMarks(const PlannedFile& file,
                                               const std::vector<ActionInstance>& actions) {
    if (file.status.is<PlannedRowStatus::Loading>())
        return std::nullopt;
    std::vector<StepMark> marks;
    marks.reserve(actions.size());
    for (const ActionInstance& action : actions)
        marks.push_back(*stepMarkForActionAndFile(action, file)); // only a loading file has no mark
    return marks;
}

QStringList stepNames(StepMark mark, const std::vector<ActionInstance>& actions,
                      const std::vector<StepMark>& marks) {
    QStringList names;
    // Marks pair with actions by position; when the lengths differ, the surplus of the longer list
    // is ignored.
    for (std::size_t i = 0; i < std::min(actions.size(), marks.size()); ++i) {
        if (marks[i] != mark)
            continue;
        const AnyActionDefinition* definition = AnyActionDefinition::lookup(actions[i].definitionID);
        names.append(definition ? definition->displayName : QStringLiteral("Unknown Step"));
    }
    return names;
}

std::optional<QString> stepMarksSummary(const PlannedFile& file, const std::vector<ActionInstance>& actions) {
    const auto marks = stepMarks(file, actions);
    if (!marks || actions.empty())
        return std::nullopt;
    // The default locale supplies the words and commas that join the names, while the leading
    // words stay in English.
    const QLocale locale;
    QStringList parts;
    const auto addPart = [&](const QString& lead, StepMark mark) {
        const QStringList names = stepNames(mark, actions, *marks);
        if (!names.isEmpty())
            parts.append(lead + locale.createSeparatedList(names) + u'.');
    };
    addPart(QStringLiteral("Runs "), StepMark::runs);
    addPart(QStringLiteral("Skips "), StepMark::skips);
    addPart(QStringLiteral("Can't run "), StepMark::cannot);
    // Reached with no parts when every action is disabled, since off steps are not mentioned.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

bool dimsFile(const PlannedFile& file, const std::optional<StepFocus>& focus,
              const std::vector<ActionInstance>& actions) {
    const auto* step = focus ? std::get_if<StepFocus::Step>(&focus->value) : nullptr;
    if (!step)
        return false;
    const ActionInstance* action = findAction(actions, step->actionID);
    if (!action || !action->isEnabled)
        return false;
    const auto mark = stepMarkForActionAndFile(*action, file);
    // An empty mark equals neither value, so a file still loading is not dimmed.
    return mark == StepMark::skips || mark == StepMark::cannot;
}

bool dimsStep(const ActionInstance& action, const std::optional<StepFocus>& focus,
              const std::vector<PlannedFile>& files) {
    const auto* hovered = focus ? std::get_if<StepFocus::File>(&focus->value) : nullptr;
    if (!hovered)
        return false;
    const PlannedFile* file = findFile(files, hovered->fileID);
    if (!file)
        return false;
    const auto mark = stepMarkForActionAndFile(action, *file);
    // Off counts here, so a disabled step dims even for a loading file; an enabled one has no mark
    // then and stays undimmed.
    return mark == StepMark::skips || mark == StepMark::cannot || mark == StepMark::off;
}

bool highlightsStep(const ActionInstance& action, const std::optional<StepFocus>& focus,
                    const std::vector<PlannedFile>& files) {
    // An empty focus, or one on a file, compares unequal to the step's focus and gives false.
    return focus == StepFocus::step(action.id) && action.isEnabled && !files.empty();
}

} // namespace quorvelle
