/*
 * These tests check which file or step the views highlight and which plan they show. The first
 * drives the hover state directly and records each change it announces, including the delayed
 * clearing of a file focus. The second combines that hover with the queue's selection through
 * currentFocus. The last two publish a preview plan, start a run from it, publish another plan and
 * then reset the run, checking at each stage whether displayedPlan answers with the run's plan or
 * the preview's.
 */
#include "state/focus/StepFocusState.h"

#include "StateTesting.h"
#include "state/files/FileQueueState.h"
#include "state/focus/DisplayedPlan.h"
#include "state/preview/PreviewState.h"
#include "state/run/RunState.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using namespace std::chrono_literals;

const StepFocus fileA = StepFocus::file(QUuid::createUuid());
const StepFocus fileB = StepFocus::file(QUuid::createUuid());
const QUuid stepS = QUuid::createUuid();

struct Fixture {
    // The grace period is cut to 30 ms so that the 60 ms waits below reliably outlast it.
    StepFocusState focus{[] {
        StateTimings timings;
        timings.hoverGrace = 30ms;
        return timings;
    }()};
    std::vector<std::optional<StepFocus>> seen; // every value hovered took

    Fixture() {
        // The slot reads the value back when the signal fires, so a clear shows up in the list as
        // an empty optional.
        QObject::connect(&focus, &StepFocusState::hoveredChanged,
                         [this] { seen.push_back(focus.hovered()); });
    }
};

TEST(StepFocusState, AFileFocusOutlivesThePointerByTheGracePeriod) {
    {
        SCOPED_TRACE("from row A to row B");
        Fixture f;
        f.focus.setHover(fileA, true);
        f.focus.setHover(fileA, false);
        f.focus.setHover(fileB, true);
        QTest::qWait(60); // past the grace period: the clear of A must not have happened
        // A late clear of A would add an empty third entry, even if B were restored afterwards.
        EXPECT_EQ(f.seen, (std::vector<std::optional<StepFocus>>{fileA, fileB}));
    }
    {
        SCOPED_TRACE("leaving row A for nothing");
        Fixture f;
        f.focus.setHover(fileA, true);
        f.focus.setHover(fileA, false);
        EXPECT_EQ(f.focus.hovered(), fileA);
        EXPECT_EVENTUALLY(!f.focus.hovered().has_value());
        // The two entries are A and then the empty value, so the delayed clear is announced once.
        EXPECT_EQ(f.seen.size(), 2u);
    }
    {
        SCOPED_TRACE("leaving row A after entering step S");
        Fixture f;
        f.focus.setHover(fileA, true);
        f.focus.hoverStep(stepS);
        // By now the step has replaced A as the focus, so A's leave must not clear it, either at
        // once or after the grace period.
        f.focus.setHover(fileA, false);
        QTest::qWait(60);
        EXPECT_EQ(f.focus.hovered(), StepFocus::step(stepS));
        // Leaving the step list drops a step focus at once.
        f.focus.hoverStep(std::nullopt);
        EXPECT_EQ(f.focus.hovered(), std::nullopt);
    }
    {
        SCOPED_TRACE("leaving the step list while row A is hovered");
        Fixture f;
        f.focus.setHover(fileA, true);
        // Leaving the step list may only drop a step focus; here a file holds the focus and must
        // keep it.
        f.focus.hoverStep(std::nullopt);
        f.focus.setHover(fileA, true); // the same focus again: no change
        EXPECT_EQ(f.focus.hovered(), fileA);
        EXPECT_EQ(f.seen.size(), 1u);
    }
}

TEST(StepFocusState, TheViewsDrawTheHoverElseTheOneSelectedFile) {
    StepFocusState focus;
    FileQueueState queue;
    const QUuid one = QUuid::createUuid();
    EXPECT_EQ(currentFocus(focus, queue), std::nullopt);
    queue.setSelection({one});
    EXPECT_EQ(currentFocus(focus, queue), StepFocus::file(one));
    // With two files selected there is no single one to draw, so the result is empty rather than
    // the first file.
    queue.setSelection({one, QUuid::createUuid()});
    EXPECT_EQ(currentFocus(focus, queue), std::nullopt);
    // The two-file selection is still in place, which shows that a hover wins whatever is
    // selected.
    focus.hoverStep(stepS);
    EXPECT_EQ(currentFocus(focus, queue), StepFocus::step(stepS));
}

// The rows shown come from the plan a run started with until a reset, then from the preview again.
TEST(StepFocusState, TheDisplayedPlanIsTheFrozenOneUntilAReset) {
    StateTimings timings;
    timings.previewPause = 1ms;
    PreviewState preview(timings);
    RunState run(test::freshDefaults(), nullptr, timings,
                 [](const PlannedFile&, ExecutionEngine::FileStats&, const ExecutionEventHandler&,
                    const ExecutionEngine&, std::stop_token) { return RunFileState::completed(1, "/out"); });
    InputFile input;
    input.id = QUuid::createUuid();
    input.displayName = "a.txt";
    input.fileKind = FileKind::other();
    input.status = FileStatus::ready();
    // The spy has to exist before the request, or a publication could be missed.
    QSignalSpy published(&preview, &PreviewState::published);
    preview.requestRecompute(OutputPolicy{}, {input}, {});
    ASSERT_TRUE(published.wait(5000));
    // Comparing addresses proves that the preview's own plan is handed out, not an equal copy.
    EXPECT_EQ(&displayedPlan(run, preview), &preview.plan());

    ExecutionPlan frozen = preview.plan();
    run.start(frozen, {}, {}, 1);
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::finished));
    // Recomputing with no inputs makes the preview's plan differ from the frozen one, without
    // which the two checks below could not tell them apart.
    preview.requestRecompute(OutputPolicy{}, {}, {});
    ASSERT_TRUE(published.wait(5000));
    EXPECT_EQ(displayedPlan(run, preview), frozen);
    EXPECT_NE(displayedPlan(run, preview), preview.plan());
    run.reset();
    EXPECT_EQ(&displayedPlan(run, preview), &preview.plan());
}

// A run takes the plan shown as it is: its rows are the very planned files the preview showed, and
// the preview's next plan is published beside it, telling which of its files are as they were.
TEST(StepFocusState, ARunKeepsThePlanShownItselfWhileThePreviewMovesOn) {
    StateTimings timings;
    timings.previewPause = 1ms;
    PreviewState preview(timings);
    RunState run(test::freshDefaults(), nullptr, timings,
                 [](const PlannedFile&, ExecutionEngine::FileStats&, const ExecutionEventHandler&,
                    const ExecutionEngine&, std::stop_token) { return RunFileState::completed(1, "/out"); });
    const auto inputNamed = [](const char* name) {
        InputFile input;
        input.id = QUuid::createUuid();
        input.displayName = name;
        input.fileKind = FileKind::other();
        input.status = FileStatus::ready();
        return input;
    };
    const InputFile first = inputNamed("a.txt");
    QSignalSpy published(&preview, &PreviewState::published);
    preview.requestRecompute(OutputPolicy{}, {first}, {});
    ASSERT_TRUE(published.wait(5000));
    // Both addresses are kept to compare identity later; the run's share in the plan keeps the row
    // alive once the preview has moved on.
    const ExecutionPlan* shown = &preview.plan();
    const PlannedFile* row = &preview.plan().files.at(0);

    run.start(preview.sharedPlan(), {}, {}, 1);
    EXPECT_EQ(&displayedPlan(run, preview), shown);
    ASSERT_EVENTUALLY(run.phase().is(RunState::Phase::Kind::finished));
    // The first input is passed again unaltered, so index 0 counts as unchanged, while b.txt at
    // index 1 has no earlier counterpart.
    preview.requestRecompute(OutputPolicy{}, {first, inputNamed("b.txt")}, {});
    ASSERT_TRUE(published.wait(5000));
    ASSERT_EQ(preview.plan().files.size(), 2u);
    EXPECT_TRUE(preview.isUnchangedSincePrevious(0));
    EXPECT_FALSE(preview.isUnchangedSincePrevious(1));
    ASSERT_EQ(run.frozenPlan()->files.size(), 1u);
    EXPECT_EQ(&run.frozenPlan()->files[0], row);
    EXPECT_EQ(run.frozenPlan()->files[0].input, first);
    run.reset();
    EXPECT_EQ(&displayedPlan(run, preview), &preview.plan());
    EXPECT_EQ(displayedPlan(run, preview).files.size(), 2u);
}

} // namespace
} // namespace quorvelle
