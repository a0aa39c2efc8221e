#pragma once

#include "recipes/OpenedRecipe.h"
#include "recipes/Recipe.h"
#include "recipes/RecipeLibrary.h"
#include "recipes/RecipeSummary.h"
#include "state/jobs/BackgroundJobs.h"
#include "state/recipes/RecipeImport.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvelle {

class DiagnosticsLog;
class PipelineState;
class UserDefaults;

// The GUI thread's view of Recipes: the library mirror (built-in and user Recipes sorted by name, and
// the damaged files), the loaded Recipe the working steps are judged against, the recent Recipes, and
// one sentence for the last failed Recipe operation. Every file is read and written by the library's
// serial worker; answers are applied here in the order they were asked for.
//
// Operations that wait for the library return at once; `done`, when given, runs on the GUI thread once
// the operation has applied its outcome (not at all when this object is destroyed first).
class RecipeState : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void()>;

    static inline const QString loadedRecipeIDKey = QStringLiteral("com.harvik.quorvelle.loadedRecipeID.v1");
    static inline const QString recentRecipeIDsKey =
        QStringLiteral("com.harvik.quorvelle.recentRecipeIDs.v1");
    static constexpr qsizetype mostRecentIDs = 8;

    RecipeState(PipelineState& pipelineState, RecipeLibrary& library, std::shared_ptr<UserDefaults> defaults,
                QObject* parent = nullptr);
    ~RecipeState() override;

    const std::vector<RecipeSummary>& summaries() const { return m_summaries; }
    const std::vector<CorruptRecipeFile>& corruptFiles() const { return m_corruptFiles; }
    const std::optional<Recipe>& loadedRecipe() const { return m_loadedRecipe; }
    const std::vector<RecipeCompatibilityWarning>& loadedCompatibilityWarnings() const {
        return m_loadedWarnings;
    }
    const std::vector<QUuid>& recentIDs() const { return m_recentIDs; }
    bool isImporting() const { return m_isImporting; }
    const std::optional<QString>& lastError() const { return m_lastError; }

    // The alert clears it; the import evaluation and the export commands set their own sentence. Every
    // new message is recorded in the diagnostics history.
    void setLastError(std::optional<QString> message);

    // Recipe files opened from outside that could not be read, in arrival order, each kept until the
    // alert that names it closes, so none replaces another. The reason is recorded in the diagnostics
    // history, the name is not.
    const std::vector<RejectedRecipeFile>& rejectedFiles() const { return m_rejectedFiles; }
    void rejectFile(RejectedRecipeFile file);
    // Drops the first `count` entries, those an alert has shown.
    void dismissRejectedFiles(std::size_t count);

    // The shared history new error messages go to; none records nothing.
    void setDiagnostics(DiagnosticsLog* diagnostics);

    // The views open Recipes for the details sheet and remove damaged files through it.
    RecipeLibrary& library() const { return m_library; }

    // --- Library mirror, loading and recents

    void reloadLibrary(Done done = {});
    // At launch: lists the library and loads the Recipe loaded last, without touching the working steps.
    void restoreLoadedRecipe(Done done = {});
    // Makes a library or built-in Recipe the loaded one and its steps the working steps.
    void loadRecipe(QUuid id, Done done = {});
    // Forgets the loaded Recipe; with `clearPipeline` the working steps are emptied too.
    void unloadRecipe(bool clearPipeline);
    // The recent Recipes that are still listed, newest first.
    std::vector<RecipeSummary> recentSummaries() const;

    // The user's sentence for a failed library operation.
    static QString errorMessage(const RecipeLibraryFailure& failure);

    // --- Saving and editing

    // A loaded Recipe whose steps differ from the working steps.
    bool hasUnsavedChanges() const;
    // No Recipe loaded, and the working steps are not empty.
    bool hasUnsavedUntitledSteps() const;
    // "No Recipe", the loaded Recipe's name, or the name followed by " — Edited".
    QString pickerTitle() const;
    // Puts the loaded Recipe's steps back into the working list.
    void revertToLoadedRecipe();
    // Saves the working steps into the loaded user Recipe; an empty or absent name keeps its name, an
    // empty description removes it, an absent one keeps it.
    void saveLoadedRecipe(std::optional<QString> name = std::nullopt,
                          std::optional<QString> description = std::nullopt, Done done = {});
    // Saves the working steps as a new Recipe, which becomes the loaded one.
    void saveAsNewRecipe(QString name, std::optional<QString> description, Done done = {});
    // The same, telling whether the Recipe was written.
    using Saved = std::function<void(bool saved)>;
    void saveAsNewRecipe(QString name, std::optional<QString> description, Saved saved);
    void duplicateRecipe(QUuid id, Done done = {});
    void renameRecipe(QUuid id, QString newName, Done done = {});
    // The file goes to the Trash; the working steps stay.
    void deleteRecipe(QUuid id, Done done = {});
    // The file the library holds for a user Recipe; none for a built-in or unknown id.
    void fileURLForRecipe(QUuid id, std::function<void(std::optional<std::filesystem::path>)> done);
    // The document of the Recipe as stored (unsaved step edits are not in it); none on failure, which
    // sets the last error.
    void exportDocumentData(QUuid id, std::function<void(std::optional<QByteArray>)> done);
    // A document of the working steps under a new id and the given name; nothing is stored.
    std::optional<QByteArray> exportCurrentStepsData(const QString& name) const;

    // --- Import

    using ImportEvaluationResult = std::expected<RecipeImportEvaluation, RecipeOpenError>;

    // Reads the file on a worker (only a regular file, bounded as the library reads its own) and
    // compares it with the library once a listing has completed. Changes nothing.
    void evaluateImport(std::filesystem::path file, std::function<void(ImportEvaluationResult)> done);
    // Carries out the user's choice: stores the file's Recipe (or uses the existing one) and loads it.
    // "Import as is" never replaces a Recipe: when the library turns out to hold one with the same id,
    // nothing is written and `importReviewRequested` hands a fresh evaluation back for review.
    void commitImport(OpenedRecipe opened, RecipeImportResolution resolution, Done done = {});

signals:
    void listingChanged();      // summaries, corruptFiles
    void loadedRecipeChanged(); // loadedRecipe, loadedCompatibilityWarnings
    void recentIDsChanged();
    void isImportingChanged();
    void lastErrorChanged();
    void rejectedFilesChanged();
    // An import that could not be committed as chosen, evaluated again against the current library.
    void importReviewRequested(const quorvelle::RecipeImportEvaluation& evaluation);

private:
    // Mirror
    void publishListing(RecipeListing listing);
    void whenListed(std::function<void()> next);
    void setLoaded(std::optional<Recipe> recipe, std::vector<RecipeCompatibilityWarning> warnings);
    void setImporting(bool importing);
    bool isLocked() const;
    // A Recipe switch or New starts a fresh undo history, so an undo reaches only states of the steps
    // on screen; a revert keeps it (its entries are the same Recipe's).
    enum class UndoHistory { kept, fresh };
    void replaceWorkingSteps(const Pipeline& pipeline, UndoHistory history);
    void storeLoadedID(const QUuid& id);
    void removeLoadedID();

    // Recents
    void loadRecentIDs();
    void setRecentIDs(std::vector<QUuid> ids);
    void pushRecentID(const QUuid& id);
    void pruneRecentIDs();
    void saveRecentIDs();

    void recordErrorInDiagnostics(const std::optional<QString>& previous);
    static void finish(const Done& done);
    // One reading of the clock per operation.
    static QDateTime recipeNow();

    // Import
    void evaluateAgainstListing(OpenedRecipe opened, std::function<void(ImportEvaluationResult)> done);
    void findIdenticalContent(std::shared_ptr<const OpenedRecipe> opened,
                              std::vector<RecipeSummary> candidates, std::size_t index,
                              std::function<void(ImportEvaluationResult)> done);
    void loadImported(std::shared_ptr<const OpenedRecipe> file, Done done);
    void endImport(const Done& done);

    PipelineState& m_pipelineState;
    RecipeLibrary& m_library;
    std::shared_ptr<UserDefaults> m_defaults;
    QPointer<DiagnosticsLog> m_diagnostics;

    std::vector<RecipeSummary> m_summaries;
    std::vector<CorruptRecipeFile> m_corruptFiles;
    std::optional<Recipe> m_loadedRecipe;
    std::vector<RecipeCompatibilityWarning> m_loadedWarnings;
    std::vector<QUuid> m_recentIDs;
    bool m_isImporting = false;
    std::optional<QString> m_lastError;
    std::vector<RejectedRecipeFile> m_rejectedFiles;

    bool m_listingCompleted = false;
    int m_listingsInFlight = 0;
    std::vector<std::function<void()>> m_waitingForListing;
    // Counts the changes of the loaded Recipe, so a restore that finds another Recipe loaded meanwhile
    // leaves it alone.
    quint64 m_loadedGeneration = 0;

    BackgroundJobs m_jobs{this}; // last: its destruction drops every pending answer before the fields go
};

} // namespace quorvelle
