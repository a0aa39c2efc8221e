/*
 * Compares the working steps with the loaded Recipe, and saves, copies, renames, deletes and
 * exports Recipes. The working steps live in PipelineState and the loaded Recipe is a copy held
 * here; a difference between the two is what counts as unsaved. Library requests wait in m_jobs,
 * and a change that fails there sets the last error and ends the operation. One that succeeds
 * first updates the loaded Recipe and the recents where it affects them, then reloads the listing,
 * and only after that tells the caller.
 */
#include "core/text/Graphemes.h"
#include "recipes/BuiltInRecipes.h"
#include "state/recipes/RecipeState.h"
#include "state/steps/PipelineState.h"

#include <QTimeZone>

namespace quorvelle {

// In whole seconds, as Recipe files hold dates, so a Recipe in memory equals the one its file gives back.
QDateTime RecipeState::recipeNow() {
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), QTimeZone::utc());
}

bool RecipeState::hasUnsavedChanges() const {
    // Only the actions are compared, so a step changed and then changed back leaves nothing
    // unsaved.
    return m_loadedRecipe && m_pipelineState.pipeline().actions != m_loadedRecipe->pipeline.actions;
}

bool RecipeState::hasUnsavedUntitledSteps() const {
    return !m_loadedRecipe && !m_pipelineState.pipeline().actions.empty();
}

QString RecipeState::pickerTitle() const {
    if (!m_loadedRecipe)
        return QStringLiteral("No Recipe");
    if (hasUnsavedChanges())
        return m_loadedRecipe->name + QStringLiteral(" — Edited");
    return m_loadedRecipe->name;
}

void RecipeState::revertToLoadedRecipe() {
    if (!m_loadedRecipe || isLocked())
        return;
    replaceWorkingSteps(m_loadedRecipe->pipeline, UndoHistory::kept);
}

void RecipeState::saveLoadedRecipe(std::optional<QString> name, std::optional<QString> description,
                                   Done done) {
    // With no Recipe loaded, or a built-in one, nothing is written and no error is set, yet `done`
    // still runs.
    if (!m_loadedRecipe || BuiltInRecipes::isBuiltIn(m_loadedRecipe->id))
        return finish(done);
    // The edits go into a copy, so a failed save leaves the loaded Recipe, and with it the unsaved
    // state, as it was.
    Recipe recipe = *m_loadedRecipe;
    // "  Soup " is stored as "Soup", while a name of spaces alone keeps the current one. The
    // description below is not trimmed, so a single space counts as text.
    if (name && !name->trimmed().isEmpty())
        recipe.name = name->trimmed();
    if (description)
        recipe.summary = description->isEmpty() ? std::nullopt : std::optional<QString>(*description);
    recipe.updatedAt = recipeNow();
    // The steps are taken now, not when the write ends. Steps edited in between differ from this
    // snapshot once it becomes the loaded Recipe, so they still show as unsaved.
    recipe.pipeline = m_pipelineState.pipeline();
    m_jobs.await(m_library.save(recipe),
                 [this, recipe,
                  done = std::move(done)](std::expected<std::filesystem::path, RecipeLibraryFailure> saved) {
                     if (!saved) {
                         setLastError(errorMessage(saved.error()));
                         return finish(done);
                     }
                     // A Recipe loaded while this one was saving stays the loaded one.
                     if (m_loadedRecipe && m_loadedRecipe->id == recipe.id)
                         setLoaded(recipe, m_loadedWarnings);
                     pushRecentID(recipe.id);
                     reloadLibrary([this, done] {
                         setLastError(std::nullopt);
                         finish(done);
                     });
                 });
}

void RecipeState::saveAsNewRecipe(QString name, std::optional<QString> description, Done done) {
    // The lambda takes a bool, which a Done cannot hold, so this call picks the Saved overload and
    // does not recurse.
    saveAsNewRecipe(std::move(name), std::move(description),
                    [done = std::move(done)](bool) { finish(done); });
}

void RecipeState::saveAsNewRecipe(QString name, std::optional<QString> description, Saved saved) {
    // Read once, so that both dates of the new Recipe are equal.
    const QDateTime now = recipeNow();
    Recipe recipe;
    recipe.id = QUuid::createUuid();
    recipe.name = name.trimmed();
    if (description && !description->isEmpty())
        recipe.summary = *description;
    recipe.createdAt = now;
    recipe.updatedAt = now;
    recipe.pipeline = m_pipelineState.pipeline();
    m_jobs.await(m_library.save(recipe),
                 [this, recipe, saved = std::move(saved)](
                     std::expected<std::filesystem::path, RecipeLibraryFailure> written) {
                     if (!written) {
                         setLastError(errorMessage(written.error()));
                         // An empty std::function throws when called, so a caller that passes none
                         // is skipped here and below.
                         if (saved)
                             saved(false);
                         return;
                     }
                     // Unlike saveLoadedRecipe, this replaces whichever Recipe is loaded by now,
                     // and starts with no compatibility warnings.
                     setLoaded(recipe, {});
                     storeLoadedID(recipe.id);
                     pushRecentID(recipe.id);
                     reloadLibrary([this, saved] {
                         setLastError(std::nullopt);
                         if (saved)
                             saved(true);
                     });
                 });
}

void RecipeState::duplicateRecipe(QUuid id, Done done) {
    // Copies the Recipe as stored, so unsaved working steps are not in the copy. The loaded Recipe
    // stays the loaded one.
    m_jobs.await(m_library.openRecipe(id), [this, done = std::move(done)](
                                               std::expected<OpenedRecipe, RecipeLibraryFailure> opened) {
        if (!opened) {
            setLastError(errorMessage(opened.error()));
            return finish(done);
        }
        Recipe copy = std::move(opened->recipe);
        copy.id = QUuid::createUuid();
        // Duplicating "Soup" twice gives two Recipes named "Soup Copy"; the new id is what tells
        // them apart.
        copy.name += QStringLiteral(" Copy");
        copy.createdAt = copy.updatedAt = recipeNow();
        m_jobs.await(m_library.save(std::move(copy)),
                     [this, done](std::expected<std::filesystem::path, RecipeLibraryFailure> saved) {
                         if (!saved) {
                             setLastError(errorMessage(saved.error()));
                             return finish(done);
                         }
                         reloadLibrary(done);
                     });
    });
}

void RecipeState::renameRecipe(QUuid id, QString newName, Done done) {
    const QString name = newName.trimmed();
    // Length is counted in graphemes after trimming, so an emoji built from several code points
    // counts as one character. A name of exactly longestRecipeName is accepted.
    if (name.isEmpty() || graphemeCount(name) > longestRecipeName) {
        setLastError(QStringLiteral("Recipe names must be between 1 and 200 characters."));
        return finish(done);
    }
    // The stored Recipe is opened first because a save writes a whole Recipe; starting from the
    // stored one keeps unsaved working steps out of the file.
    m_jobs.await(m_library.openRecipe(id), [this, name, done = std::move(done)](
                                               std::expected<OpenedRecipe, RecipeLibraryFailure> opened) {
        if (!opened) {
            setLastError(errorMessage(opened.error()));
            return finish(done);
        }
        Recipe renamed = std::move(opened->recipe);
        renamed.name = name;
        renamed.updatedAt = recipeNow();
        m_jobs.await(m_library.save(renamed),
                     [this, renamed, done](std::expected<std::filesystem::path, RecipeLibraryFailure> saved) {
                         if (!saved) {
                             setLastError(errorMessage(saved.error()));
                             return finish(done);
                         }
                         // The loaded copy takes the new name; its steps stay as loaded, so unsaved
                         // edits stay unsaved.
                         if (m_loadedRecipe && m_loadedRecipe->id == renamed.id) {
                             Recipe loaded = *m_loadedRecipe;
                             loaded.name = renamed.name;
                             // Taken along with the name, so the loaded copy carries the date just
                             // written to the file.
                             loaded.updatedAt = renamed.updatedAt;
                             setLoaded(std::move(loaded), m_loadedWarnings);
                         }
                         reloadLibrary(done);
                     });
    });
}

void RecipeState::deleteRecipe(QUuid id, Done done) {
    m_jobs.await(m_library.deleteRecipe(id),
                 [this, id, done = std::move(done)](std::expected<void, RecipeLibraryFailure> deleted) {
                     if (!deleted) {
                         setLastError(errorMessage(deleted.error()));
                         return finish(done);
                     }
                     // The working steps are not touched, so if there are any, they now count as
                     // unsaved untitled steps.
                     if (m_loadedRecipe && m_loadedRecipe->id == id) {
                         setLoaded(std::nullopt, {});
                         // Without this, the next launch would look for the deleted Recipe to
                         // restore.
                         removeLoadedID();
                     }
                     std::vector<QUuid> ids = m_recentIDs;
                     std::erase(ids, id);
                     setRecentIDs(std::move(ids));
                     saveRecentIDs();
                     reloadLibrary(done);
                 });
}

void RecipeState::fileURLForRecipe(QUuid id, std::function<void(std::optional<std::filesystem::path>)> done) {
    m_jobs.await(m_library.recordedFileURL(id), std::move(done));
}

void RecipeState::exportDocumentData(QUuid id, std::function<void(std::optional<QByteArray>)> done) {
    m_jobs.await(m_library.openRecipe(id),
                 [this, done = std::move(done)](std::expected<OpenedRecipe, RecipeLibraryFailure> opened) {
                     if (!opened) {
                         setLastError(errorMessage(opened.error()));
                         // `done` is called without a check for empty, so callers must pass a
                         // callable one.
                         done(std::nullopt);
                         return;
                     }
                     done(encodeRecipeDocument(opened->recipe));
                 });
}

std::optional<QByteArray> RecipeState::exportCurrentStepsData(const QString& name) const {
    const QDateTime now = recipeNow();
    Recipe recipe;
    // Each export gets its own id. Importing such a document beside a stored user Recipe with
    // equal steps is therefore reported as identical content under a different id, not as the same
    // Recipe.
    recipe.id = QUuid::createUuid();
    recipe.name = name.trimmed();
    recipe.createdAt = now;
    recipe.updatedAt = now;
    recipe.pipeline = m_pipelineState.pipeline();
    return encodeRecipeDocument(recipe);
}

} // namespace quorvelle
