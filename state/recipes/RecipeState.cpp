/*
 * Mirrors the recipe library as a sorted list and tracks which recipe was loaded last. Library
 * calls are awaited through m_jobs, and their callbacks update the members, emit the signals and
 * call the caller's Done, on failure too. Each listing goes through publishListing(), which adds
 * the built-in rows, prunes the recent ids and then releases the callers waiting in whenListed().
 * loadRecipe() replaces the working steps and stores the recipe's id, from which
 * restoreLoadedRecipe() later finds it again; m_loadedGeneration tells a slow restore that
 * something newer has happened.
 */
#include "state/recipes/RecipeState.h"

#include "core/services/UserDefaults.h"
#include "core/text/JsonValues.h"
#include "recipes/BuiltInRecipes.h"
#include "state/diagnostics/DiagnosticsLog.h"
#include "state/steps/PipelineState.h"

#include <QCollator>
#include <QJsonArray>
#include <algorithm>
#include <numeric>

namespace quorvelle {

namespace {

// The built-in Recipes as rows, in the flat built-in order; their own descriptions, never a step line.
const std::vector<RecipeSummary>& builtInSummaries() {
    // Built on the first call and then reused. publishListing() works on a copy, because sorting
    // moves the rows about.
    static const std::vector<RecipeSummary> rows = [] {
        std::vector<RecipeSummary> made;
        for (const Recipe& recipe : BuiltInRecipes::all())
            made.push_back({recipe.id, recipe.name, recipe.summary, recipe.updatedAt,
                            static_cast<qsizetype>(recipe.pipeline.actions.size()), true, 0, 0,
                            sortedRequiredToolNames(recipe.pipeline), std::nullopt, recipe.pipeline});
        return made;
    }();
    return rows;
}

// By name as a file browser lists names: case aside, runs of digits by value; equal names keep their
// order (built-ins first).
void sortByName(std::vector<RecipeSummary>& rows) {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // One key per row is made up front, since comparing finished keys is cheaper than collating
    // two names in every comparison.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows.size());
    for (const RecipeSummary& row : rows)
        keys.push_back(collator.sortKey(row.name));
    // Positions are sorted instead of rows, so each position still leads to its key. "Step 10",
    // "Step 2", "step 2" give the order 1, 2, 0: 2 comes before 10, and the two equal names stay
    // as they were. Each position occurs once, so each row is moved from once.
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::stable_sort(order,
                             [&](std::size_t a, std::size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<RecipeSummary> sorted;
    sorted.reserve(rows.size());
    for (std::size_t index : order)
        sorted.push_back(std::move(rows[index]));
    rows = std::move(sorted);
}

} // namespace

RecipeState::RecipeState(PipelineState& pipelineState, RecipeLibrary& library,
                         std::shared_ptr<UserDefaults> defaults, QObject* parent)
    : QObject(parent), m_pipelineState(pipelineState), m_library(library), m_defaults(std::move(defaults)) {
    // Ids without a recipe are still accepted here; the first listing prunes them.
    loadRecentIDs();
}

RecipeState::~RecipeState() = default;

void RecipeState::setDiagnostics(DiagnosticsLog* diagnostics) {
    m_diagnostics = diagnostics;
}

void RecipeState::finish(const Done& done) {
    if (done)
        done();
}

QString RecipeState::errorMessage(const RecipeLibraryFailure& failure) {
    return failureMessage(failure);
}

// --- Observed fields

void RecipeState::setLastError(std::optional<QString> message) {
    // Kept because m_lastError is overwritten before the diagnostics step compares the two. The
    // same message set twice in a row is neither signalled nor recorded again.
    std::optional<QString> previous = m_lastError;
    if (message != m_lastError) {
        m_lastError = std::move(message);
        emit lastErrorChanged();
    }
    recordErrorInDiagnostics(previous);
}

void RecipeState::rejectFile(RejectedRecipeFile file) {
    // Recorded before the file is moved into the list, which leaves its reason unusable.
    if (m_diagnostics)
        m_diagnostics->record(QStringLiteral("Recipes"), QStringLiteral("Error"), file.reason);
    m_rejectedFiles.push_back(std::move(file));
    emit rejectedFilesChanged();
}

void RecipeState::dismissRejectedFiles(std::size_t count) {
    // A count beyond the end clears the list. Removal is from the front, so files rejected after
    // the caller took its count stay.
    count = std::min(count, m_rejectedFiles.size());
    if (count == 0)
        return;
    m_rejectedFiles.erase(m_rejectedFiles.begin(),
                          m_rejectedFiles.begin() + static_cast<std::ptrdiff_t>(count));
    emit rejectedFilesChanged();
}

void RecipeState::recordErrorInDiagnostics(const std::optional<QString>& previous) {
    if (!m_lastError || previous == m_lastError || !m_diagnostics)
        return;
    m_diagnostics->record(QStringLiteral("Recipes"), QStringLiteral("Error"), *m_lastError);
}

void RecipeState::setLoaded(std::optional<Recipe> recipe, std::vector<RecipeCompatibilityWarning> warnings) {
    // Raised even when nothing changes below: loading the same recipe again must still outdate a
    // restore under way.
    ++m_loadedGeneration;
    if (recipe == m_loadedRecipe && warnings == m_loadedWarnings)
        return;
    m_loadedRecipe = std::move(recipe);
    m_loadedWarnings = std::move(warnings);
    emit loadedRecipeChanged();
}

void RecipeState::setImporting(bool importing) {
    if (importing == m_isImporting)
        return;
    m_isImporting = importing;
    emit isImportingChanged();
}

bool RecipeState::isLocked() const {
    return m_pipelineState.isLocked();
}

// Loading, unloading and reverting replace the steps without an undo entry, and only while unlocked.
void RecipeState::replaceWorkingSteps(const Pipeline& pipeline, UndoHistory history) {
    if (isLocked())
        return;
    m_pipelineState.setPipeline(pipeline);
    if (history == UndoHistory::fresh)
        m_pipelineState.startFreshHistory();
    // The selected id may belong to a step that the new pipeline does not have.
    m_pipelineState.setSelectedActionID(std::nullopt);
    m_pipelineState.save();
}

void RecipeState::storeLoadedID(const QUuid& id) {
    m_defaults->setValue(loadedRecipeIDKey, uuidText(id));
}

void RecipeState::removeLoadedID() {
    m_defaults->remove(loadedRecipeIDKey);
}

// --- Library mirror

void RecipeState::reloadLibrary(Done done) {
    // A count and not a flag, because reloads can overlap; whenListed() starts its own only when
    // it is zero.
    ++m_listingsInFlight;
    m_jobs.await(m_library.loadAll(), [this, done = std::move(done)](RecipeListing listing) {
        --m_listingsInFlight;
        publishListing(std::move(listing));
        finish(done);
    });
}

void RecipeState::publishListing(RecipeListing listing) {
    std::vector<RecipeSummary> rows = builtInSummaries();
    rows.insert(rows.end(), std::make_move_iterator(listing.summaries.begin()),
                std::make_move_iterator(listing.summaries.end()));
    sortByName(rows);
    if (rows != m_summaries || listing.corruptFiles != m_corruptFiles) {
        m_summaries = std::move(rows);
        m_corruptFiles = std::move(listing.corruptFiles);
        emit listingChanged();
    }
    pruneRecentIDs();

    // The flag is set and the list emptied before any callback runs. One that calls whenListed()
    // again is then served at once instead of growing the vector being walked.
    m_listingCompleted = true;
    auto waiting = std::exchange(m_waitingForListing, {});
    for (auto& next : waiting)
        next();
}

// Runs `next` once a listing has completed: at once when one has, else after the listing under way, or
// one started for it.
void RecipeState::whenListed(std::function<void()> next) {
    if (m_listingCompleted) {
        next();
        return;
    }
    // Queued before the reload is started, so the listing that ends it finds this callback.
    m_waitingForListing.push_back(std::move(next));
    if (m_listingsInFlight == 0)
        reloadLibrary();
}

void RecipeState::restoreLoadedRecipe(Done done) {
    // A Recipe loaded while the restore works is newer than the one of the last launch.
    const quint64 generation = m_loadedGeneration;
    reloadLibrary([this, generation, done = std::move(done)]() mutable {
        const auto stored = m_defaults->stringValue(loadedRecipeIDKey);
        // Missing and unreadable text are treated alike: nothing is loaded and the stored value is
        // left as it is.
        const auto id = stored ? uuidFromText(*stored) : std::nullopt;
        if (!id) {
            finish(done);
            return;
        }
        m_jobs.await(m_library.openRecipe(*id),
                     [this, generation,
                      done = std::move(done)](std::expected<OpenedRecipe, RecipeLibraryFailure> opened) {
                         // The number was taken before the listing began, so a load or unload
                         // during either wait wins. Taken at 0, it no longer matches once
                         // setLoaded() has made it 1, and this result is dropped.
                         if (generation == m_loadedGeneration) {
                             if (opened) {
                                 // Unlike loadRecipe(), this leaves the working steps, the recent
                                 // ids and the last error alone.
                                 setLoaded(std::move(opened->recipe), std::move(opened->warnings));
                             } else {
                                 setLoaded(std::nullopt, m_loadedWarnings);
                                 // Forgotten, so that the next restore does not try the same
                                 // recipe again.
                                 removeLoadedID();
                             }
                         }
                         finish(done);
                     });
    });
}

void RecipeState::loadRecipe(QUuid id, Done done) {
    // Checked now and again once the recipe is open, as a lock can arrive in between. The second
    // check then changes nothing and sets no error, but done still runs.
    if (isLocked()) {
        finish(done);
        return;
    }
    m_jobs.await(m_library.openRecipe(id),
                 [this, done = std::move(done)](std::expected<OpenedRecipe, RecipeLibraryFailure> opened) {
                     if (!opened) {
                         setLastError(errorMessage(opened.error()));
                     } else if (!isLocked()) {
                         // The steps are replaced before setLoaded() signals, so slots of
                         // loadedRecipeChanged already find them.
                         replaceWorkingSteps(opened->recipe.pipeline, UndoHistory::fresh);
                         // Copied out because the next line moves the recipe away.
                         const QUuid loadedID = opened->recipe.id;
                         setLoaded(std::move(opened->recipe), std::move(opened->warnings));
                         storeLoadedID(loadedID);
                         pushRecentID(loadedID);
                         setLastError(std::nullopt);
                     }
                     finish(done);
                 });
}

void RecipeState::unloadRecipe(bool clearPipeline) {
    if (isLocked())
        return;
    // Also raises the generation, so a restore under way cannot bring the recipe back.
    setLoaded(std::nullopt, {});
    removeLoadedID();
    if (clearPipeline)
        replaceWorkingSteps(Pipeline{}, UndoHistory::fresh);
}

// --- Recent Recipes

void RecipeState::loadRecentIDs() {
    std::vector<QUuid> ids;
    const auto stored = m_defaults->value(recentRecipeIDsKey);
    if (stored && stored->isArray()) {
        const QJsonArray array = stored->toArray();
        // One entry that is not text discards the whole list, while text that is no UUID is merely
        // skipped: a number beside a valid id gives no ids, a stray word beside it gives one.
        const bool allTexts =
            std::ranges::all_of(array, [](const QJsonValue& value) { return value.isString(); });
        if (allTexts) {
            for (const QJsonValue& value : array)
                if (auto id = uuidFromText(value.toString()))
                    ids.push_back(*id);
        }
    }
    setRecentIDs(std::move(ids));
}

void RecipeState::setRecentIDs(std::vector<QUuid> ids) {
    if (ids == m_recentIDs)
        return;
    m_recentIDs = std::move(ids);
    emit recentIDsChanged();
}

void RecipeState::pushRecentID(const QUuid& id) {
    std::vector<QUuid> ids = m_recentIDs;
    // Erased first, so an id already present moves to the front instead of appearing twice. The
    // cut below then drops the ids used longest ago.
    std::erase(ids, id);
    ids.insert(ids.begin(), id);
    if (std::ssize(ids) > mostRecentIDs)
        ids.resize(mostRecentIDs);
    setRecentIDs(std::move(ids));
    saveRecentIDs();
}

// Needs m_summaries from a completed listing: with an empty one, every recent id would be dropped
// and the empty list saved.
void RecipeState::pruneRecentIDs() {
    std::vector<QUuid> ids = m_recentIDs;
    std::erase_if(ids, [this](const QUuid& id) {
        return std::ranges::none_of(m_summaries, [&](const RecipeSummary& row) { return row.id == id; });
    });
    setRecentIDs(std::move(ids));
    saveRecentIDs();
}

void RecipeState::saveRecentIDs() {
    QJsonArray array;
    for (const QUuid& id : m_recentIDs)
        array.append(uuidText(id));
    m_defaults->setValue(recentRecipeIDsKey, array);
}

// Rows come in the order of use, not by name. An id without a row is skipped, as all are before
// the first listing.
std::vector<RecipeSummary> RecipeState::recentSummaries() const {
    std::vector<RecipeSummary> rows;
    for (const QUuid& id : m_recentIDs) {
        const auto found = std::ranges::find(m_summaries, id, &RecipeSummary::id);
        if (found != m_summaries.end())
            rows.push_back(*found);
    }
    return rows;
}

} // namespace quorvelle
