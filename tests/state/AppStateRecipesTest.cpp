/*
 * Drives an AppState through switches between Recipes and checks whether a switch happens at once,
 * waits for an answer or is dropped. A request that would lose steps stays as the pending
 * destination until answerPendingSwitch settles it; an answer that saves under a new name hands
 * the destination on to the save sheet. Loads and saves finish later on the event loop, so the
 * tests poll for their effect and use a short fixed wait to show that nothing happened.
 */
#include "AppStateTesting.h"
#include "core/steps/RenameParameters.h"
#include "recipes/BuiltInRecipes.h"
#include "state/run/RunState.h"
#include "support/Fixtures.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

namespace fs = std::filesystem;
using Answer = AppState::SwitchAnswer;

// The prefix goes into the encoded parameters, so steps with different prefixes differ and an
// edited pipeline can be told from the saved one.
ActionInstance renameStep(const char* prefix) {
    RenameParameters parameters;
    parameters.operation = RenameOperation::prepend;
    parameters.prependText = prefix;
    return stepOf("rename", parameters.encodedData().value());
}

class AppStateRecipes : public ::testing::Test {
protected:
    // Must stay the first member: library and state are initialised from it, and members are
    // initialised in the order they are declared.
    AppStateEnvironment environment = testEnvironment();
    fs::path library = *environment.recipeFolder;
    std::unique_ptr<AppState> state = launchedAppState(environment);
    const Recipe builtIn = BuiltInRecipes::all().at(0);
    const Recipe otherBuiltIn = BuiltInRecipes::all().at(1);

    RecipeState& recipes() { return state->recipeState(); }
    const Pipeline& steps() { return state->pipelineState().pipeline(); }

    // A user Recipe of one step, loaded and unchanged.
    QUuid loadedUserRecipe(const QString& name) {
        // The steps are set before the save because the save takes what the pipeline holds at that
        // moment.
        state->pipelineState().setPipeline({{renameStep("a-")}});
        bool saved = false;
        recipes().saveAsNewRecipe(name, std::nullopt, [&] { saved = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return saved; }, 10000));
        // Callers rely on this: after it, their own edit is the one unsaved change.
        EXPECT_FALSE(recipes().hasUnsavedChanges());
        return recipes().loadedRecipe().value().id;
    }

    // Gives the first match as a copy, or nullopt while the list has no such name, so it can be
    // polled during a save.
    std::optional<RecipeSummary> summaryNamed(const QString& name) {
        for (const RecipeSummary& summary : recipes().summaries())
            if (summary.name == name)
                return summary;
        return std::nullopt;
    }

    bool isLoaded(const QUuid& id) { return recipes().loadedRecipe() && recipes().loadedRecipe()->id == id; }
};

TEST_F(AppStateRecipes, SwitchesAtOnceWhenNoStepWouldBeLost) {
    // No Recipe and no steps: a new Recipe is made at once.
    state->requestRecipeSwitch(RecipeSwitchDestination::untitled(true));
    EXPECT_FALSE(state->pendingSwitchDestination().has_value());

    state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id));
    EXPECT_FALSE(state->pendingSwitchDestination().has_value());
    ASSERT_EVENTUALLY(isLoaded(builtIn.id));
    EXPECT_EQ(steps(), builtIn.pipeline);

    // The loaded Recipe is unchanged: another opens at once.
    state->requestRecipeSwitch(RecipeSwitchDestination::recipe(otherBuiltIn.id));
    ASSERT_EVENTUALLY(isLoaded(otherBuiltIn.id));
    EXPECT_EQ(steps(), otherBuiltIn.pipeline);

    state->requestRecipeSwitch(RecipeSwitchDestination::untitled(true));
    ASSERT_EVENTUALLY(!recipes().loadedRecipe().has_value());
    EXPECT_TRUE(steps().actions.empty());
}

TEST_F(AppStateRecipes, WaitsForTheAnswerWhenStepsWouldBeLost) {
    // No Recipe is loaded here; a single unsaved step is enough to make the switch wait.
    state->pipelineState().setPipeline({{renameStep("x-")}});
    state->requestRecipeSwitch(RecipeSwitchDestination::untitled(true));
    EXPECT_EQ(state->pendingSwitchDestination(), RecipeSwitchDestination::untitled(true));
    state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id)); // replaces the first
    EXPECT_EQ(state->pendingSwitchDestination(), RecipeSwitchDestination::recipe(builtIn.id));
    // Gives a switch that was wrongly started time to land before the steps are checked.
    QTest::qWait(50);
    EXPECT_EQ(steps().actions.size(), 1u);
    EXPECT_FALSE(recipes().loadedRecipe().has_value());

    // During a run nothing happens and nothing is remembered.
    state->setPendingSwitchDestination(std::nullopt);
    // The run must still be going when the switch is requested below, so the image is a large one.
    queueAndPreview(*state, {toQString(makeImage(makeTempFolder() / "big.png", 1200, 900))},
                    {{convertStep(OutputImageFormat::tiff)}});
    state->runState().start(state->previewState().plan(), {}, {}, 1);
    ASSERT_TRUE(state->runState().phase().is(RunState::Phase::Kind::running));
    state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id));
    EXPECT_FALSE(state->pendingSwitchDestination().has_value());
    ASSERT_EVENTUALLY(!state->runState().phase().is(RunState::Phase::Kind::running));
    // Checked after the run has ended, to show that the request was dropped and not merely put
    // off.
    EXPECT_FALSE(recipes().loadedRecipe().has_value());
}

TEST_F(AppStateRecipes, EachAnswerToAPendingSwitch) {
    // The saved Recipe has one step and the edit has two, so savedSteps shows whether the answer
    // wrote the edit: 2 after a save, 1 after discarding or cancelling.
    const struct {
        const char* name;
        Answer answer;
        bool switches;
        int savedSteps; // of the user Recipe afterwards
    } cases[] = {
        {"Save and Continue", Answer::saveAndContinue, true, 2},
        {"Discard Changes", Answer::discardChanges, true, 1},
        {"Cancel", Answer::cancel, false, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one library, so each needs its own name; otherwise summaryNamed could
        // find the Recipe of an earlier row.
        const QString name = QString("Mine ") + row.name;
        const QUuid mine = loadedUserRecipe(name);
        state->pipelineState().setPipeline({{renameStep("a-"), renameStep("b-")}});
        state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id));
        ASSERT_TRUE(state->pendingSwitchDestination().has_value());

        state->answerPendingSwitch(row.answer);
        EXPECT_FALSE(state->pendingSwitchDestination().has_value());
        if (row.switches)
            EXPECT_EVENTUALLY(isLoaded(builtIn.id));
        else
            QTest::qWait(50);
        EXPECT_EQ(isLoaded(mine), !row.switches);
        // The first test guards the dereference while the list does not hold the name.
        EXPECT_EVENTUALLY(summaryNamed(name) && summaryNamed(name)->actionCount == row.savedSteps);
    }
}

TEST_F(AppStateRecipes, SavingAsANewRecipeSwitchesOnlyOnceTheSheetHasSaved) {
    loadedUserRecipe("Mine");
    state->pipelineState().setPipeline({{renameStep("a-"), renameStep("c-")}});
    state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id));
    state->answerPendingSwitch(Answer::saveAsRecipe);
    EXPECT_TRUE(state->isRecipeSaveSheetPresented());
    // The destination has moved from the pending switch to the sheet, which holds it until it
    // saves or is cancelled.
    EXPECT_EQ(state->saveSheetFollowUp(), RecipeSwitchDestination::recipe(builtIn.id));

    // Cancelled: the switch is dropped and the steps stay.
    state->cancelSaveSheet();
    EXPECT_FALSE(state->saveSheetFollowUp().has_value());
    QTest::qWait(50);
    EXPECT_EQ(steps().actions.size(), 2u);

    state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id));
    state->answerPendingSwitch(Answer::saveAsRecipe);
    state->saveFromSaveSheet("Mine, longer", std::nullopt);
    EXPECT_FALSE(state->saveSheetFollowUp().has_value());
    EXPECT_EVENTUALLY(isLoaded(builtIn.id));
    // No polling is needed: the switch has waited for the save, so the new Recipe is already
    // listed. The edit went there, and "Mine" keeps its one step.
    EXPECT_EQ(summaryNamed("Mine, longer")->actionCount, 2);
    EXPECT_EQ(summaryNamed("Mine")->actionCount, 1);
}

// A save that fails keeps the steps where they are: the switch waits on its success.
TEST_F(AppStateRecipes, AFailedSaveKeepsTheStepsAndDoesNotSwitch) {
    // Has to come before the folder is destroyed below, since this save must succeed.
    const QUuid mine = loadedUserRecipe("Mine");
    const Pipeline edited{{renameStep("a-"), renameStep("d-")}};
    state->pipelineState().setPipeline(edited);
    // The library folder is replaced by a file, so nothing can be written into it.
    fs::remove_all(library);
    QFile blocker(toQString(library));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    for (const Answer answer : {Answer::saveAndContinue, Answer::saveAsRecipe}) {
        SCOPED_TRACE(int(answer));
        // Cleared in each round; otherwise the wait below would be met by the error of the round
        // before.
        recipes().setLastError(std::nullopt);
        state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id));
        state->answerPendingSwitch(answer);
        if (answer == Answer::saveAsRecipe)
            state->saveFromSaveSheet("Another", std::nullopt);
        ASSERT_EVENTUALLY(recipes().lastError().has_value());
        // The error alone does not prove that no switch follows, so one gets time to show itself.
        QTest::qWait(50);
        EXPECT_TRUE(isLoaded(mine));
        EXPECT_EQ(steps(), edited);
    }
}

TEST_F(AppStateRecipes, SaveRecipeWritesTheLoadedUserRecipeOrAsksForAName) {
    state->saveRecipe(); // nothing loaded
    EXPECT_TRUE(state->isRecipeSaveSheetPresented());
    state->setRecipeSaveSheetPresented(false);

    state->requestRecipeSwitch(RecipeSwitchDestination::recipe(builtIn.id));
    ASSERT_EVENTUALLY(isLoaded(builtIn.id));
    state->pipelineState().setPipeline({{renameStep("e-")}});
    state->saveRecipe(); // a built-in Recipe is never written
    EXPECT_TRUE(state->isRecipeSaveSheetPresented());
    state->setRecipeSaveSheetPresented(false);

    // Saving under a new name makes the user Recipe the loaded one in place of the built-in.
    loadedUserRecipe("Mine");
    state->pipelineState().setPipeline({{renameStep("a-"), renameStep("f-")}});
    // Without an unsaved change the checks after saveRecipe would prove nothing.
    ASSERT_TRUE(recipes().hasUnsavedChanges());
    state->saveRecipe();
    EXPECT_FALSE(state->isRecipeSaveSheetPresented());
    EXPECT_EVENTUALLY(!recipes().hasUnsavedChanges());
    EXPECT_EVENTUALLY(summaryNamed("Mine") && summaryNamed("Mine")->actionCount == 2);
}

} // namespace
} // namespace quorvelle::test
