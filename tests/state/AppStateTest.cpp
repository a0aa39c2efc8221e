/*
 * Checks how the application's joined state behaves through its public calls, over a real defaults
 * store kept in a temporary file. Tests about a relaunch let the first state go, read the same
 * file again and build a second state on it, so what comes back must have been written to disk.
 * Evaluating Recipe files, ingesting images and planning finish on the event loop, so those
 * results are awaited with the EVENTUALLY macros. A plain check right after a call states what
 * must already hold when that call returns.
 */
#include "state/AppState.h"

#include "StateTesting.h"
#include "core/services/UserDefaults.h"
#include "state/files/FileQueueState.h"
#include "state/metadata/MetadataProbeState.h"
#include "state/preview/PreviewState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"
#include "state/settings/AppSettings.h"
#include "state/steps/PipelineState.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// Replaces the defaults alone; the other fields of the environment keep their own default values.
// The store is shared, so a test that holds its pointer can still read it after the state is gone.
std::unique_ptr<AppState> makeState(std::shared_ptr<UserDefaults> defaults) {
    AppStateEnvironment environment;
    environment.defaults = std::move(defaults);
    return std::make_unique<AppState>(std::move(environment));
}

TEST(AppState, AnUnfinishedRunShowsTheNoticeOnceAndClearsTheFlag) {
    auto defaults = test::freshDefaults();
    // A flag left true stands for a run that was started and did not reach its end.
    defaults->setValue(RunState::runInProgressKey, true);
    auto first = makeState(defaults);
    EXPECT_TRUE(first->showInterruptedRunNotice());
    // The flag is cleared while the first state is still alive, so a launch that itself ends badly
    // does not show the notice again. The stored value is optional: an absent flag would not equal
    // false, so a written false is required here.
    EXPECT_EQ(defaults->boolValue(RunState::runInProgressKey), false);
    // The first state goes before the file is read again, as one launch ends before the next
    // begins.
    first.reset();
    EXPECT_FALSE(makeState(test::reopened(*defaults))->showInterruptedRunNotice());
    EXPECT_FALSE(makeState(test::freshDefaults())->showInterruptedRunNotice())
        << "a missing flag reads as false";
}

TEST(AppState, TheWorkingStepsComeBackAndTheEnergySettingSetsTheProbeLimit) {
    auto defaults = test::freshDefaults();
    {
        auto state = makeState(defaults);
        state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.rename"));
        // The end of this block is the end of the first launch; the step and the setting must be
        // in the file by then.
        state->settings().setReduceEnergyUse(true);
    }
    auto state = makeState(test::reopened(*defaults));
    ASSERT_EQ(state->pipelineState().pipeline().actions.size(), 1u);
    // Checked without waiting: a setting read at launch must set the limits during construction,
    // not on a later change. Saving energy gives 2 and 1, otherwise they are 6 and 3.
    EXPECT_EQ(state->fileQueue().maxConcurrentProbes(), 2);
    EXPECT_EQ(state->metadataProbe().maxConcurrentProbes(), 1);
    // The setting's tracker reacts on the next turn of the event loop, once per turn.
    state->settings().setReduceEnergyUse(false);
    EXPECT_EVENTUALLY(state->fileQueue().maxConcurrentProbes() == 6);
    // No second wait: one reaction to the setting changes both limits, so once the queue has 6 the
    // probes must have 3.
    EXPECT_EQ(state->metadataProbe().maxConcurrentProbes(), 3);
    // Switching back shows that the tracker goes on watching after its first reaction.
    state->settings().setReduceEnergyUse(true);
    EXPECT_EVENTUALLY(state->fileQueue().maxConcurrentProbes() == 2);
    EXPECT_EQ(state->metadataProbe().maxConcurrentProbes(), 1);
}

TEST(AppState, PresentationFieldsTellOnlyOfRealChanges) {
    auto state = makeState(test::freshDefaults());
    QSignalSpy toolSetup(state.get(), &AppState::isToolSetupPresentedChanged);
    QSignalSpy destination(state.get(), &AppState::pendingSwitchDestinationChanged);
    QSignalSpy tab(state.get(), &AppState::libraryWindowTabChanged);
    // False is the starting value, so of these three calls just the second is a change, which
    // gives the count of 1 below.
    state->setToolSetupPresented(false);
    state->setToolSetupPresented(true);
    state->setToolSetupPresented(true);
    const QUuid id = QUuid::createUuid();
    state->setPendingSwitchDestination(RecipeSwitchDestination::recipe(id));
    // An equal destination built anew is no change: equality goes by the id, not by the object.
    // The two untitled destinations differ in their flag and do count, so four calls give 3
    // signals.
    state->setPendingSwitchDestination(RecipeSwitchDestination::recipe(id));
    state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(true));
    state->setPendingSwitchDestination(RecipeSwitchDestination::untitled(false));
    // The window starts on this tab, hence no signal.
    state->setLibraryWindowTab(LibraryTab::steps);
    EXPECT_EQ(toolSetup.count(), 1);
    EXPECT_EQ(destination.count(), 3);
    EXPECT_EQ(tab.count(), 0);
}

// Writes a Recipe with a new id, so that two files made here do not conflict with each other. The
// QFile closes when the function returns, which puts the whole document on disk before the caller
// opens it.
QString writeRecipe(const std::filesystem::path& path, const QString& name) {
    Recipe recipe;
    recipe.id = QUuid::createUuid();
    recipe.name = name;
    recipe.createdAt = QDateTime(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);
    recipe.updatedAt = recipe.createdAt;
    QFile file(test::toQString(path));
    // EXPECT rather than ASSERT, because ASSERT can be used just in functions that return void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(encodeRecipeDocument(recipe));
    return test::toQString(path);
}

TEST(AppState, OpenedFilesAreSortedIntoRecipeImportsAndTheFileQueue) {
    auto state = makeState(test::freshDefaults());
    const std::filesystem::path folder = test::makeTempFolder();
    const QString image = test::toQString(test::makeImage(folder / "a.png", 8, 8));
    const QString first = writeRecipe(folder / "One.quorvellerecipe", QStringLiteral("One"));
    // The different capitals are deliberate: the extension must be recognized whatever its case.
    const QString second = writeRecipe(folder / "Two.QuorvelleRecipe", QStringLiteral("Two"));
    state->openURLs({first, image, second});
    // The first Recipe has already left the queue for evaluation, the image went to the file
    // queue, and the second Recipe waits.
    EXPECT_EQ(state->externalOpenQueue(), QStringList{second}) << "one Recipe file at a time";
    ASSERT_EVENTUALLY(state->pendingImport().has_value());
    EXPECT_EQ(state->pendingImport()->opened.recipe.name, QStringLiteral("One"));
    ASSERT_EVENTUALLY(state->fileQueue().files().size() == 1);
    EXPECT_EQ(state->fileQueue().files()[0].displayName, QStringLiteral("a.png"));

    state->drainExternalOpenQueue(); // the review is still open: the next file waits
    EXPECT_EQ(state->externalOpenQueue(), QStringList{second});
    state->setPendingImport(std::nullopt);
    state->drainExternalOpenQueue();
    // A file leaves the queue when its evaluation begins, before its review is there to see.
    EXPECT_TRUE(state->externalOpenQueue().isEmpty());
    ASSERT_EVENTUALLY(state->pendingImport().has_value());
    EXPECT_EQ(state->pendingImport()->opened.recipe.name, QStringLiteral("Two"));

    // The image's ingest has to be over first, or the count below could not tell whether the empty
    // lists started one.
    ASSERT_EVENTUALLY(state->fileQueue().activeIngestCount() == 0);
    state->openURLs({});
    state->addFiles({});
    EXPECT_EQ(state->fileQueue().activeIngestCount(), 0);
}

// "Import as is" that finds the Recipe's id taken meanwhile hands the file back for another review. With
// the next Recipe file's review coming up at the same time, the one handed back waits its turn: it neither
// replaces that review nor is dropped.
TEST(AppState, AReviewHandedBackWaitsBehindTheNextRecipeFile) {
    auto state = makeState(test::freshDefaults());
    const std::filesystem::path folder = test::makeTempFolder();
    state->openURLs({writeRecipe(folder / "One.quorvellerecipe", QStringLiteral("One")),
                     writeRecipe(folder / "Two.quorvellerecipe", QStringLiteral("Two"))});
    ASSERT_EVENTUALLY(state->pendingImport().has_value());
    // A copy, because the pending import is cleared below while its contents are still needed.
    const RecipeImportEvaluation one = *state->pendingImport();
    ASSERT_EQ(one.opened.recipe.name, QStringLiteral("One"));
    // The same id under another name takes the id with different content, which is the conflict
    // that "Import as is" runs into.
    Recipe meanwhile = one.opened.recipe;
    meanwhile.name = QStringLiteral("Mine");
    ASSERT_TRUE(state->recipeState().library().save(meanwhile).result());

    // The review's "Import as is", then its sheet closes, which lets the next file be evaluated.
    bool committed = false;
    state->recipeState().commitImport(one.opened, RecipeImportResolution::importAsIs,
                                      [&] { committed = true; });
    state->setPendingImport(std::nullopt);
    state->drainExternalOpenQueue();
    // Two independent pieces of work finish here in no fixed order, so both are awaited together.
    ASSERT_EVENTUALLY(committed && state->pendingImport().has_value());
    // Gives a review that is handed back late the time to replace the one on show, which would
    // make the next checks fail.
    QTest::qWait(20);
    ASSERT_TRUE(state->pendingImport().has_value());
    EXPECT_EQ(state->pendingImport()->opened.recipe.name, QStringLiteral("Two"));

    state->setPendingImport(std::nullopt);
    state->drainExternalOpenQueue();
    // No waiting: the review handed back was evaluated already, so the drain shows it before it
    // returns.
    ASSERT_TRUE(state->pendingImport().has_value());
    EXPECT_EQ(state->pendingImport()->opened, one.opened);
    // The conflict carries the name of the Recipe that holds the id in the library, not the name
    // in the file.
    EXPECT_EQ(state->pendingImport()->conflict,
              (RecipeImportConflict{RecipeImportConflict::Kind::sameIDDifferentContent, "Mine"}));
    state->setPendingImport(std::nullopt);
    // One more drain finds nothing, so the file was handed back once and not queued twice.
    state->drainExternalOpenQueue();
    EXPECT_FALSE(state->pendingImport().has_value());
}

TEST(AppState, ADamagedRecipeFileReportsAndTheNextIsEvaluatedAtOnce) {
    auto state = makeState(test::freshDefaults());
    const std::filesystem::path folder = test::makeTempFolder();
    const QString damaged = test::toQString(folder / "Broken.quorvellerecipe");
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not a Recipe");
    // Closed by hand, since the object lives on to the end of the test and unflushed text would
    // not be seen by the reader.
    file.close();
    const QString valid = writeRecipe(folder / "Fine.quorvellerecipe", QStringLiteral("Fine"));
    state->openURLs({damaged, valid});
    // There is no drain call in this test: a rejected file opens no review whose closing could let
    // the next one through, so the state has to go on by itself.
    ASSERT_EVENTUALLY(state->pendingImport().has_value());
    EXPECT_EQ(state->pendingImport()->opened.recipe.name, QStringLiteral("Fine"));
    EXPECT_EQ(
        state->recipeState().rejectedFiles(),
        (std::vector<RejectedRecipeFile>{{"Broken.quorvellerecipe", "This is not a Quorvelle Recipe."}}));
    EXPECT_TRUE(state->externalOpenQueue().isEmpty());
}

TEST(AppState, TheFirstPlanIsAskedForAndFollowsTheQueue) {
    auto state = makeState(test::freshDefaults());
    const std::filesystem::path folder = test::makeTempFolder();
    state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.rename"));
    state->addFiles({test::toQString(test::makeImage(folder / "b.png", 8, 8))});
    // Nothing here asks for a preview; adding the step and the file must be enough. The wait takes
    // both conditions together, so that the plan read below is not about to be replaced.
    ASSERT_EVENTUALLY(state->previewState().plan().files.size() == 1 && !state->previewState().isComputing());
    EXPECT_EQ(state->previewState().plan().outputFileCount(), 1);
}

TEST(AppState, ASwitchToUntitledUnloadsTheRecipeAndEmptiesTheStepsWhenAsked) {
    auto state = makeState(test::freshDefaults());
    state->pipelineState().addStep(QStringLiteral("com.harvik.quorvelle.action.rename"));
    // The flag says whether the steps are emptied: with false the one step stays, with true it
    // goes.
    state->performRecipeSwitch(RecipeSwitchDestination::untitled(false));
    EXPECT_EQ(state->pipelineState().pipeline().actions.size(), 1u);
    state->performRecipeSwitch(RecipeSwitchDestination::untitled(true));
    EXPECT_TRUE(state->pipelineState().pipeline().actions.empty());
    EXPECT_FALSE(state->recipeState().loadedRecipe().has_value());
}

} // namespace
} // namespace quorvelle
