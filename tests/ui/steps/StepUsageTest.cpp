/*
 * Checks how an execution plan is read back for one step: which files pass it by, whether that
 * deserves a warning, and whether the step does any work at all. Small builders make planned files
 * that share one step id, and the tests combine them into plans. The answers depend on each file's
 * status as well as on the ids recorded in it.
 */
#include "ui/steps/StepUsage.h"

#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

using Kind = ActionSkip::Kind;

const QUuid stepID = QUuid::createUuid();

// Whether the step applies and whether it was skipped are set separately from the status, so a
// test can pair a failed file with an applied step. The extra skip is a problem, the kind that
// warns by itself, so counting it by mistake would show up even in the row where the step runs
// everywhere.
PlannedFile file(PlannedRowStatus status, bool applies, std::optional<Kind> skip = std::nullopt) {
    PlannedFile planned;
    planned.input.id = QUuid::createUuid();
    planned.status = std::move(status);
    if (applies)
        planned.appliedActionIDs.push_back(stepID);
    if (skip)
        planned.skips.push_back({stepID, QStringLiteral("Resize Image"), QStringLiteral("reason"), *skip});
    // Another step's skip never counts for this one.
    planned.skips.push_back(
        {QUuid::createUuid(), QStringLiteral("Other"), QStringLiteral("reason"), Kind::problem});
    return planned;
}

PlannedFile runs() {
    return file(PlannedRowStatus::ready(), true);
}
PlannedFile skips(Kind kind = Kind::unsupportedInput) {
    return file(PlannedRowStatus::skipped(), false, kind);
}
PlannedFile unsupported() {
    return file(PlannedRowStatus::unsupported(QStringLiteral("no")), false);
}

// One problem is enough to warn, while other skips warn only when they cover every file that
// counts. With two skips and one unsupported file, 2 of 2 are passed by, so it warns; 1 of 3 does
// not. An empty plan also has as many skips as files, 0 and 0, yet must stay quiet.
TEST(StepUsage, TheSkipWarning) {
    const struct {
        const char* name;
        std::vector<PlannedFile> files;
        std::size_t skipCount;
        bool warns;
    } cases[] = {
        {"no files", {}, 0, false},
        {"runs everywhere", {runs(), runs()}, 0, false},
        {"passes 1 of 3 by", {runs(), runs(), skips()}, 1, false},
        {"passes all 3 by", {skips(), skips(), skips()}, 3, true},
        {"cannot run on 1 of 3", {runs(), runs(), skips(Kind::problem)}, 1, true},
        {"unsupported files do not count", {skips(), skips(), unsupported()}, 2, true},
        {"failed files do not count",
         {skips(), file(PlannedRowStatus::failed(QStringLiteral("x")), false)},
         1,
         true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const ExecutionPlan plan{row.files};
        const std::vector<ActionSkip> found = StepUsage::skipsForStep(stepID, plan);
        EXPECT_EQ(found.size(), row.skipCount);
        for (const ActionSkip& skip : found)
            EXPECT_EQ(skip.actionInstanceID, stepID);
        EXPECT_EQ(StepUsage::showsSkipWarning(found, plan), row.warns);
    }
    EXPECT_EQ(StepUsage::skipWarningText(1), QStringLiteral("Skipped for 1 file"));
    EXPECT_EQ(StepUsage::skipWarningText(3), QStringLiteral("Skipped for 3 files"));
    EXPECT_EQ(StepUsage::skipWarningText(0), QStringLiteral("Skipped for 0 files"));
    EXPECT_EQ(StepUsage::skipWarningText(1200), QStringLiteral("Skipped for 1200 files"));
}

TEST(StepUsage, AStepIsUsedWhenItRunsOnAFileThatCanBeProcessed) {
    ActionInstance step{stepID, QStringLiteral("com.harvik.quorvelle.action.resize-image"), true, 1, {}};
    const struct {
        const char* name;
        PlannedRowStatus status;
        bool applies;
        bool used;
    } cases[] = {
        {"ready", PlannedRowStatus::ready(), true, true},
        {"with a warning", PlannedRowStatus::warning(), true, true},
        {"partial", PlannedRowStatus::partial(), true, true},
        {"conflict", PlannedRowStatus::conflict(), true, true},
        {"still loading", PlannedRowStatus::loading(), true, false},
        {"failed", PlannedRowStatus::failed(QStringLiteral("x")), true, false},
        {"unsupported", PlannedRowStatus::unsupported(QStringLiteral("x")), true, false},
        {"not applied", PlannedRowStatus::ready(), false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The first file never uses the step, so the answer has to come from looking further than
        // the start of the plan.
        const ExecutionPlan plan{{file(PlannedRowStatus::skipped(), false), file(row.status, row.applies)}};
        // The step is shared by all rows and each row ends with it disabled, so it must be enabled
        // again here.
        step.isEnabled = true;
        EXPECT_EQ(StepUsage::isUsed(step, plan), row.used);
        step.isEnabled = false;
        EXPECT_FALSE(StepUsage::isUsed(step, plan));
    }
}

} // namespace
} // namespace quorvelle::ui
