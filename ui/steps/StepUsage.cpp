/*
 * Searches an execution plan for one step's part in it: whether the step runs on a usable file,
 * where it was skipped, and whether those skips deserve a warning. The list that skipsForStep
 * gathers fits showsSkipWarning, which weighs it against the same plan's file counts.
 */
#include "ui/steps/StepUsage.h"

#include <algorithm>

namespace quorvelle::ui::StepUsage {

bool isUsed(const ActionInstance& action, const ExecutionPlan& plan) {
    if (!action.isEnabled)
        return false;
    return std::ranges::any_of(plan.files, [&](const PlannedFile& file) {
        const bool counts = !file.status.is<PlannedRowStatus::Unsupported>() &&
                            !file.status.is<PlannedRowStatus::Failed>() &&
                            !file.status.is<PlannedRowStatus::Loading>();
        return counts && std::ranges::find(file.appliedActionIDs, action.id) != file.appliedActionIDs.end();
    });
}

std::vector<ActionSkip> skipsForStep(const QUuid& actionID, const ExecutionPlan& plan) {
    std::vector<ActionSkip> skips;
    for (const PlannedFile& file : plan.files)
        for (const ActionSkip& skip : file.skips)
            if (skip.actionInstanceID == actionID)
                skips.push_back(skip);
    return skips;
}

bool showsSkipWarning(const std::vector<ActionSkip>& skips, const ExecutionPlan& plan) {
    if (skips.empty())
        return false;
    // Five files with one unsupported and one failed leave three: three skips warn, while two warn
    // only if one of them is a problem. The empty list has to return earlier, because with no
    // processable file the test 0 >= 0 would show a warning about nothing.
    const auto processable =
        static_cast<std::int64_t>(plan.files.size()) - plan.unsupportedFileCount() - plan.failedFileCount();
    return static_cast<std::int64_t>(skips.size()) >= processable ||
           std::ranges::any_of(skips,
                               [](const ActionSkip& skip) { return skip.kind == ActionSkip::Kind::problem; });
}

QString skipWarningText(qsizetype count) {
    return count == 1 ? QStringLiteral("Skipped for 1 file")
                      : QStringLiteral("Skipped for %1 files").arg(count);
}

} // namespace quorvelle::ui::StepUsage
