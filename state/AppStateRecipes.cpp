// AppState: Recipe switching and saving.
#include "recipes/BuiltInRecipes.h"
#include "state/AppState.h"
#include "state/recipes/RecipeState.h"
#include "state/run/RunState.h"

#include <QPointer>
#include <utility>

namespace quorvelle {

void AppState::requestRecipeSwitch(const RecipeSwitchDestination& destination) {
    if (m_runState->phase().is(RunState::Phase::Kind::running))
        return; // no switch during a run, and nothing is remembered
    if (m_recipeState->hasUnsavedChanges() || m_recipeState->hasUnsavedUntitledSteps()) {
        setPendingSwitchDestination(destination); // the main window asks what to do
        return;
    }
    later([this, destination] { performRecipeSwitch(destination); });
}

void AppState::performRecipeSwitch(const RecipeSwitchDestination& destination) {
    if (isRunOrInstallUnderWay())
        return;
    if (const auto* untitled = std::get_if<RecipeSwitchDestination::Untitled>(&destination.value))
        m_recipeState->unloadRecipe(untitled->clearPipeline);
    else
        m_recipeState->loadRecipe(std::get<RecipeSwitchDestination::ToRecipe>(destination.value).id);
}

void AppState::saveRecipe() {
    const std::optional<Recipe>& loaded = m_recipeState->loadedRecipe();
    // A built-in Recipe is never written: its steps are saved as a new Recipe.
    if (!loaded || BuiltInRecipes::isBuiltIn(loaded->id)) {
        setRecipeSaveSheetPresented(true);
        return;
    }
    m_recipeState->saveLoadedRecipe();
}

void AppState::answerPendingSwitch(SwitchAnswer answer) {
    const std::optional<RecipeSwitchDestination> destination = m_pendingSwitchDestination;
    setPendingSwitchDestination(std::nullopt);
    if (!destination)
        return;
    QPointer<AppState> self(this);
    switch (answer) {
    case SwitchAnswer::saveAndContinue:
        m_recipeState->saveLoadedRecipe(std::nullopt, std::nullopt, [self, destination] {
            // Only a save that left nothing unsaved lets the switch go ahead; a failed one keeps the
            // steps, and its sentence is the Recipe state's last error.
            if (self && !self->m_runState->phase().is(RunState::Phase::Kind::running) &&
                !self->m_recipeState->hasUnsavedChanges())
                self->performRecipeSwitch(*destination);
        });
        return;
    case SwitchAnswer::saveAsRecipe:
        setSaveSheetFollowUp(destination);
        setRecipeSaveSheetPresented(true);
        return;
    case SwitchAnswer::discardChanges:
        if (!m_runState->phase().is(RunState::Phase::Kind::running))
            later([this, destination] { performRecipeSwitch(*destination); });
        return;
    case SwitchAnswer::cancel:
        return;
    }
}

void AppState::saveFromSaveSheet(QString name, std::optional<QString> description,
                                 std::function<void(bool saved)> done) {
    // The switch waits beside the save, where the sheet's Cancel can still drop it.
    m_switchAfterSheetSave = m_saveSheetFollowUp;
    setSaveSheetFollowUp(std::nullopt);
    QPointer<AppState> self(this);
    m_recipeState->saveAsNewRecipe(
        std::move(name), std::move(description),
        RecipeState::Saved([self, done = std::move(done)](bool saved) {
            if (!self)
                return;
            const std::optional<RecipeSwitchDestination> followUp =
                std::exchange(self->m_switchAfterSheetSave, std::nullopt);
            if (!saved) {
                // The sheet stays with the user's text: the switch waits for a save that works, or
                // goes with a cancel.
                if (followUp && self->m_isRecipeSaveSheetPresented && !self->m_saveSheetFollowUp)
                    self->setSaveSheetFollowUp(followUp);
            } else if (followUp && !self->m_runState->phase().is(RunState::Phase::Kind::running)) {
                self->performRecipeSwitch(*followUp);
            }
            if (done)
                done(saved);
        }));
}

void AppState::cancelSaveSheet() {
    setSaveSheetFollowUp(std::nullopt);
    m_switchAfterSheetSave.reset();
}

} // namespace quorvelle
