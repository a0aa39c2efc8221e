#include "recipes/RecipeFileReading.h"
#include "state/recipes/RecipeState.h"

namespace quorvelle {

namespace {

// Reads and decodes a file chosen from outside. Only a regular file is read, and at most one byte past
// the largest document, so a FIFO, a device or a huge file ends at once.
RecipeState::ImportEvaluationResult readImportFile(const std::filesystem::path& file) {
    const auto bytes = readRecipeFileBytes(file, LinkHandling::follow);
    if (!bytes)
        return std::unexpected(isNotARegularFile(bytes.error())
                                   ? RecipeOpenError::notAFile()
                                   : RecipeOpenError::unreadable(bytes.error().description));
    auto opened = openRecipeDocument(*bytes);
    if (!opened)
        return std::unexpected(opened.error());
    return RecipeImportEvaluation{std::move(*opened), {}};
}

RecipeImportConflict conflict(RecipeImportConflict::Kind kind, const QString& name) {
    return {kind, name};
}

} // namespace

void RecipeState::evaluateImport(std::filesystem::path file,
                                 std::function<void(ImportEvaluationResult)> done) {
    m_jobs.run([file = std::move(file)](std::stop_token) { return readImportFile(file); },
               [this, done = std::move(done)](ImportEvaluationResult read) mutable {
                   if (!read) {
                       done(std::move(read));
                       return;
                   }
                   // Before the first listing the mirror knows no user Recipe; comparing with it could
                   // offer "import as is" for a Recipe the library holds.
                   whenListed([this, opened = std::move(read->opened), done = std::move(done)]() mutable {
                       evaluateAgainstListing(std::move(opened), std::move(done));
                   });
               });
}

void RecipeState::evaluateAgainstListing(OpenedRecipe opened,
                                         std::function<void(ImportEvaluationResult)> done) {
    using Kind = RecipeImportConflict::Kind;
    const std::vector<RecipeSummary> rows = m_summaries; // the evaluation does not see later changes
    auto file = std::make_shared<const OpenedRecipe>(std::move(opened));

    const auto sameID = std::ranges::find(rows, file->recipe.id, &RecipeSummary::id);
    if (sameID != rows.end()) {
        const QString existingName = sameID->name;
        m_jobs.await(m_library.openRecipe(file->recipe.id),
                     [file, existingName,
                      done = std::move(done)](std::expected<OpenedRecipe, RecipeLibraryFailure> stored) {
                         const bool identical = stored && stored->recipe.pipeline == file->recipe.pipeline &&
                                                stored->recipe.name == file->recipe.name;
                         done(RecipeImportEvaluation{*file, conflict(identical ? Kind::sameIDIdenticalContent
                                                                               : Kind::sameIDDifferentContent,
                                                                     existingName)});
                     });
        return;
    }

    std::vector<RecipeSummary> candidates;
    std::ranges::copy_if(rows, std::back_inserter(candidates),
                         [](const RecipeSummary& row) { return !row.isBuiltIn; });
    findIdenticalContent(std::move(file), std::move(candidates), 0, std::move(done));
}

// Opens the user Recipes one after another, as they are stored, until one has the file's steps.
void RecipeState::findIdenticalContent(std::shared_ptr<const OpenedRecipe> file,
                                       std::vector<RecipeSummary> candidates, std::size_t index,
                                       std::function<void(ImportEvaluationResult)> done) {
    if (index >= candidates.size()) {
        done(RecipeImportEvaluation{*file, {}});
        return;
    }
    const QUuid id = candidates[index].id;
    m_jobs.await(m_library.openRecipe(id),
                 [this, file, candidates = std::move(candidates), index,
                  done = std::move(done)](std::expected<OpenedRecipe, RecipeLibraryFailure> stored) mutable {
                     if (stored && stored->recipe.pipeline == file->recipe.pipeline) {
                         done(RecipeImportEvaluation{
                             *file, conflict(RecipeImportConflict::Kind::identicalContentDifferentID,
                                             candidates[index].name)});
                         return;
                     }
                     findIdenticalContent(std::move(file), std::move(candidates), index + 1, std::move(done));
                 });
}

void RecipeState::commitImport(OpenedRecipe opened, RecipeImportResolution resolution, Done done) {
    if (isLocked()) {
        setLastError(QStringLiteral(
            "Recipes can't be imported during a run. Open the file again when the run finishes."));
        return finish(done);
    }
    setImporting(true);
    if (resolution == RecipeImportResolution::useExisting) {
        loadRecipe(opened.recipe.id, [this, done = std::move(done)] { endImport(done); });
        return;
    }
    if (resolution == RecipeImportResolution::importAsCopy) {
        opened.recipe.id = QUuid::createUuid();
        opened.recipe.createdAt = opened.recipe.updatedAt = recipeNow();
    }
    auto file = std::make_shared<const OpenedRecipe>(std::move(opened));
    const auto stored = [this, file, done](const auto& saved) {
        if (!saved) {
            setLastError(errorMessage(saved.error()));
            return endImport(done);
        }
        loadImported(file, done);
    };

    if (resolution != RecipeImportResolution::importAsIs) {
        m_jobs.await(m_library.save(file->recipe), stored);
        return;
    }
    // Checked again where the library keeps its records, so a Recipe with this id that the review did
    // not know of is never replaced: nothing is written and the file goes back to the review.
    m_jobs.await(m_library.saveIfNew(file->recipe),
                 [this, file, stored,
                  done](std::expected<std::optional<std::filesystem::path>, RecipeLibraryFailure> saved) {
                     if (!saved || *saved)
                         return stored(saved);
                     reloadLibrary([this, file, done] {
                         evaluateAgainstListing(*file, [this, done](ImportEvaluationResult again) {
                             if (again)
                                 emit importReviewRequested(*again);
                             endImport(done);
                         });
                     });
                 });
}

// A stored import: the listing is read again and the Recipe loaded, with the file's warnings.
void RecipeState::loadImported(std::shared_ptr<const OpenedRecipe> file, Done done) {
    reloadLibrary([this, file, done] {
        loadRecipe(file->recipe.id, [this, file, done] {
            // Only when the load made it the loaded Recipe (it may have vanished, or the steps locked).
            if (m_loadedRecipe && m_loadedRecipe->id == file->recipe.id)
                setLoaded(m_loadedRecipe, file->warnings);
            endImport(done);
        });
    });
}

void RecipeState::endImport(const Done& done) {
    setImporting(false);
    finish(done);
}

} // namespace quorvelle
