/*
 * Drives an AppState through selection changes, runs and tool operations and checks what it offers
 * for comparing one file before and after. The selected file's planned row comes from the preview
 * plan until a run has frozen its own plan, and from that one afterwards. A hold keeps the
 * comparison back while a run or a tool change is under way. The last test follows a single file
 * through a trial engine to a finished comparison and its clean-up.
 */
#include "AppStateTesting.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/tools/ToolInstallFlow.h"
#include "support/Fixtures.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

namespace fs = std::filesystem;
using Hold = ComparePreview::Hold;

class AppStateCompare : public ::testing::Test {
protected:
    fs::path folder = makeTempFolder();

    // The JPEG conversions below need ImageMagick and MozJPEG, so both are asked for before a test
    // body starts.
    void SetUp() override {
        for (const char* tool : {"magick", "cjpeg"})
            QUORVELLE_REQUIRE_TOOL(tool);
    }

    // The size of 32 by 24 is what the comparison result is checked against in the last test.
    QStringList images(int count) {
        QStringList paths;
        for (int i = 0; i < count; ++i)
            paths << toQString(makeImage(folder / ("img-" + std::to_string(i) + ".png"), 32, 24));
        return paths;
    }

    // The index is the position in the queue and isn't checked here, so enough files must be
    // queued first.
    static QUuid idAt(const AppState& state, int index) {
        return state.fileQueue().files()[std::size_t(index)].id;
    }
};

TEST_F(AppStateCompare, MovesTheSelectionThroughTheList) {
    auto state = launchedAppState(testEnvironment());
    EXPECT_FALSE(state->canMoveSelection(1)) << "an empty list";
    // Moving in an empty list must simply do nothing.
    state->moveSelection(1);
    queueAndPreview(*state, images(4), {{convertStep(OutputImageFormat::jpeg)}});
    ASSERT_EQ(state->fileQueue().files().size(), 4u);
    FileQueueState& queue = state->fileQueue();

    // With nothing selected, either way goes to the first file.
    EXPECT_EQ(state->selectedFileIndex(), std::nullopt);
    EXPECT_TRUE(state->canMoveSelection(-1));
    // Without a selection the size of the offset doesn't matter: 7 is accepted although the list
    // has four files.
    EXPECT_TRUE(state->canMoveSelection(7));
    for (const int offset : {-1, 1}) {
        queue.setSelection({});
        state->moveSelection(offset);
        EXPECT_EQ(queue.selection(), QSet<QUuid>{idAt(*state, 0)});
    }

    // Several selected: the first of them in list order counts.
    queue.setSelection({idAt(*state, 3), idAt(*state, 1), idAt(*state, 2)});
    EXPECT_EQ(state->selectedFileIndex(), 1);
    state->moveSelection(1);
    EXPECT_EQ(queue.selection(), QSet<QUuid>{idAt(*state, 2)});
    // Goes from index 2 to 3, the last of four. From there -3 still reaches index 0, while -4
    // would end up at -1 and is refused.
    state->moveSelection(1);
    EXPECT_FALSE(state->canMoveSelection(1));
    EXPECT_TRUE(state->canMoveSelection(-3));
    EXPECT_FALSE(state->canMoveSelection(-4));
    state->moveSelection(1); // past the last file: nothing
    EXPECT_EQ(state->selectedFileIndex(), 3);

    // A selection of files no longer queued is no selection.
    queue.setSelection({QUuid::createUuid()});
    EXPECT_EQ(state->selectedFileIndex(), std::nullopt);
    EXPECT_EQ(state->selectedPlannedFile(), std::nullopt);
}

TEST_F(AppStateCompare, TheSelectedRowComesFromTheRunsPlanWhileThereIsOne) {
    const BrewSandbox sandbox({"imagemagick", "mozjpeg"});
    auto state = launchedAppState(testEnvironment(&sandbox));
    queueAndPreview(*state, images(2), {{convertStep(OutputImageFormat::jpeg)}});
    state->fileQueue().setSelection({idAt(*state, 1)});
    EXPECT_EQ(state->selectedPlannedFile(), state->previewState().plan().files[1]);

    // Otherwise a plan with warnings could wait for a confirmation, and the next check needs the
    // run to have started.
    state->settings().setConfirmRunsWithWarnings(false);
    state->requestRun();
    // The frozen plan has to be there as soon as requestRun returns; no events are processed in
    // between. The assertion also guards the access to the plan below.
    ASSERT_TRUE(state->runState().frozenPlan().has_value());
    EXPECT_EQ(state->selectedPlannedFile(), state->runState().frozenPlan()->files[1]);
    EXPECT_EQ(state->comparePreviewHold(), Hold::running);
    ASSERT_EVENTUALLY(state->runState().phase().is(RunState::Phase::Kind::finished));
    // The run's plan stays the source of the row after the run has finished, although the hold is
    // already gone.
    EXPECT_EQ(state->selectedPlannedFile(), state->runState().frozenPlan()->files[1]);
    EXPECT_EQ(state->comparePreviewHold(), std::nullopt);
}

TEST_F(AppStateCompare, HoldsForRunsAndToolChangesInThatOrder) {
    const BrewSandbox sandbox({"imagemagick"});
    // Keeps the install waiting until releaseHeld, so the tool operation is sure to be active
    // while the run starts.
    sandbox.setControl({{"hold", QJsonArray{"install"}}});
    auto state = launchedAppState(testEnvironment(&sandbox));
    EXPECT_EQ(state->comparePreviewHold(), std::nullopt);

    state->installFlow().installTools({ToolID::qpdf}, state->toolState());
    ASSERT_EVENTUALLY(state->toolState().isOperationActive());
    EXPECT_EQ(state->comparePreviewHold(), Hold::changingTools);

    // A run under way wins, even while a tool operation is active.
    queueAndPreview(*state, images(1), {{convertStep(OutputImageFormat::png)}});
    state->runState().start(state->previewState().plan(), {}, {}, 1);
    EXPECT_EQ(state->comparePreviewHold(), Hold::running);
    sandbox.releaseHeld();
    // Waits for both to end, since either the run or the install may be the last one to hold the
    // comparison.
    ASSERT_EVENTUALLY(!state->toolState().isOperationActive() &&
                      !state->runState().phase().is(RunState::Phase::Kind::running));
    EXPECT_EQ(state->comparePreviewHold(), std::nullopt);
}

TEST_F(AppStateCompare, TheTrialEngineRunsOneFileWithTheToolsItsStepsNeed) {
    const BrewSandbox sandbox({"imagemagick", "mozjpeg", "oxipng", "qpdf"});
    AppStateEnvironment environment = testEnvironment(&sandbox);
    // A fixed count makes the numbers below predictable: 16 processors give a normal run a
    // concurrency of 4, while the trial engine stays at 1.
    environment.processorCount = [] { return 16; };
    // Copied out now because the environment is moved into the state on the next line.
    const fs::path temporary = *environment.temporaryFolder;
    auto state = launchedAppState(std::move(environment));
    queueAndPreview(*state, images(1), {{convertStep(OutputImageFormat::jpeg)}});
    const PlannedFile file = state->previewState().plan().files.at(0);

    const ExecutionEngine engine = state->makeTrialEngine(file);
    EXPECT_EQ(engine.concurrency, 1);
    EXPECT_TRUE(engine.toolsFromHomebrew);
    EXPECT_EQ(state->runConcurrency(), 4);
    // Four formulas are installed, but converting to JPEG takes just these two, so the engine gets
    // no path for oxipng or qpdf.
    EXPECT_EQ(engine.toolExecutables.size(), 2u);
    EXPECT_EQ(engine.toolExecutables.at(ToolID::imageMagick),
              state->toolState().executableURL(ToolID::imageMagick));
    EXPECT_EQ(engine.toolExecutables.at(ToolID::mozJPEG), state->toolState().executableURL(ToolID::mozJPEG));
    // JPEG XL came along as ImageMagick's dependency.
    EXPECT_EQ(state->readyTools(),
              (std::set{ToolID::imageMagick, ToolID::oxiPng, ToolID::mozJPEG, ToolID::qpdf, ToolID::jpegXL}));

    // The comparison of the selected file, made in the state's own temporary folder.
    state->fileQueue().setSelection({file.id()});
    state->showSelectionInComparison();
    EXPECT_EVENTUALLY(state->comparePreview().phase() == ComparePreview::Phase::ready());
    EXPECT_EQ(state->comparePreview().result().size(), QSize(32, 24));
    EXPECT_FALSE(fs::is_empty(temporary));
    // The folder is checked right after stop, so the comparison's files must be gone by the time
    // it returns.
    state->comparePreview().stop();
    EXPECT_TRUE(fs::is_empty(temporary));
}

} // namespace
} // namespace quorvelle::test
