/*
 * Checks how RecipeState lists the library, loads, restores and unloads Recipes, and keeps the
 * recent list, errors and saved keys in step with that. Tests write files straight into the
 * library folder, call reload() so that the state learns of them, then load by id and compare the
 * Recipe, the step list and the defaults. Listing and loading end through the event loop, so the
 * tests wait for their callbacks, or deliberately act before they arrive. A new launch is played
 * by building a new state or step list over defaults that already hold values.
 */
#include "RecipeStateFixture.h"
#include "core/text/JsonValues.h"
#include "recipes/BuiltInRecipes.h"

#include <QJsonArray>
#include <QUndoStack>

namespace quorvelle {
namespace {

using namespace test;

// Used where a built-in is needed; the listing test dereferences the lookup for it, so it must
// stay a valid built-in id.
const QUuid webImagesID = QUuid::fromString(QStringLiteral("9DF9A0A4-32F5-4E44-9E41-000000000001"));

// Keeps the order of the rows, since the listing test compares positions.
std::vector<QString> namesOf(const std::vector<RecipeSummary>& rows) {
    std::vector<QString> names;
    for (const RecipeSummary& row : rows)
        names.push_back(row.name);
    return names;
}

// Keeps the order of the rows, so the result can be compared directly with recentIDs().
std::vector<QUuid> idsOf(const std::vector<RecipeSummary>& rows) {
    std::vector<QUuid> ids;
    for (const RecipeSummary& row : rows)
        ids.push_back(row.id);
    return ids;
}

// A missing key and a value that is no array both give an empty array, so tests that care about
// the difference read the raw value instead.
QJsonArray storedRecents(const UserDefaults& defaults) {
    return defaults.value(RecipeState::recentRecipeIDsKey).value_or(QJsonValue()).toArray();
}

// Built-ins and user Recipes form one list sorted by name, with files that can't be read kept
// apart together with the reason. The signal follows a changed listing, not each reload.
TEST_F(RecipeStateTest, MirrorListsBuiltInsAndUserRecipesByNameWithDamagedFilesApart) {
    EXPECT_TRUE(state->summaries().empty());
    const Recipe sameName = sampleRecipe("Web Images");
    const Recipe ten = sampleRecipe("Batch 10");
    const Recipe two = sampleRecipe("batch 2");
    writeRecipe(sameName, "a"); // file-name order differs from name order on purpose
    writeRecipe(ten, "b");
    writeRecipe(two, "c");
    writeBytes(folder / "damaged.quorvellerecipe", "not json");

    // Set up before the first reload, so that the count covers both that one and the repeated one
    // at the end.
    QSignalSpy listing(state.get(), &RecipeState::listingChanged);
    reload();
    EXPECT_EQ(listing.count(), 1);

    const auto& rows = state->summaries();
    // Three readable files are added to the built-ins; the damaged one gets no row.
    ASSERT_EQ(rows.size(), BuiltInRecipes::all().size() + 3);
    const std::vector<QString> names = namesOf(rows);
    // Digits by value and case aside: "batch 2" before "Batch 10", both before the built-in "Convert…".
    const auto at = [&](const QString& name) { return std::ranges::find(names, name) - names.begin(); };
    // Plain character order would put "Batch 10" first, as "B" sorts before "b" and "1" before
    // "2".
    EXPECT_LT(at("batch 2"), at("Batch 10"));
    EXPECT_LT(at("Batch 10"), at("Convert to JPEG"));
    EXPECT_EQ(names.front(), "Animated GIF");
    // A user Recipe named like a built-in comes right after it.
    const auto builtIn = std::ranges::find(rows, webImagesID, &RecipeSummary::id);
    // The end checks must stop the test, because the lines below dereference both this row and the
    // one after it.
    ASSERT_NE(builtIn, rows.end());
    ASSERT_NE(builtIn + 1, rows.end());
    EXPECT_EQ((builtIn + 1)->id, sameName.id);
    EXPECT_TRUE(builtIn->isBuiltIn);
    // A built-in has no file in the library folder to point to.
    EXPECT_FALSE(builtIn->fileURL);
    EXPECT_EQ(builtIn->summary, BuiltInRecipes::recipe(webImagesID)->summary);
    EXPECT_EQ(builtIn->requiredToolNames, QStringList{"ImageMagick"});
    EXPECT_FALSE((builtIn + 1)->isBuiltIn);

    ASSERT_EQ(state->corruptFiles().size(), 1u);
    EXPECT_EQ(state->corruptFiles()[0].fileURL, folder / "damaged.quorvellerecipe");
    EXPECT_EQ(state->corruptFiles()[0].reason, "This is not a Quorvelle Recipe.");

    // The same folder listed again is no change.
    reload();
    // Still 1 after the second reload.
    EXPECT_EQ(listing.count(), 1);
}

// Puts a regular file at the library's path, so there is no folder to list. The state falls back
// to the built-ins and treats this neither as a damaged Recipe nor as an error to show.
TEST_F(RecipeStateTest, UnavailableFolderListsOnlyTheBuiltIns) {
    writeBytes(folder, "a file where the folder should be");
    reload();
    EXPECT_EQ(state->summaries().size(), BuiltInRecipes::all().size());
    EXPECT_TRUE(state->corruptFiles().empty());
    EXPECT_FALSE(state->lastError());
}

// Restoring brings back which Recipe was loaded, not its steps: the working steps are kept and
// merely compared with it. The stored id is cleared if it is well formed but its Recipe is gone,
// and left as it is when it can't be read as an id.
TEST_F(RecipeStateTest, RestoreBringsBackTheRecipeLoadedLast) {
    const Recipe mine = sampleRecipe("Mine");
    writeRecipe(mine, "Mine");
    // Steps that differ from both the user's Recipe and the built-in, so a restored Recipe has to
    // show unsaved changes.
    Pipeline working;
    working.actions.push_back(sampleStep());
    pipeline.setPipeline(working);

    struct Case {
        const char* name;
        // Empty means that the key is taken out before the case runs.
        std::optional<QString> storedID;
        std::optional<QUuid> loaded;    // afterwards
        // The exact text expected in the defaults. A lower-case id is accepted and stays in lower
        // case, as restoring doesn't write it again.
        std::optional<QString> keyLeft; // the loaded-id key afterwards
    };
    // A valid id that belongs to no Recipe.
    const QString gone = uuidText(QUuid::createUuid());
    const std::vector<Case> cases{
        {"user Recipe", uuidText(mine.id).toLower(), mine.id, uuidText(mine.id).toLower()},
        {"built-in Recipe", uuidText(webImagesID), webImagesID, uuidText(webImagesID)},
        {"removed Recipe", gone, std::nullopt, std::nullopt},
        {"not a UUID", QStringLiteral("{") + uuidText(mine.id) + "}", std::nullopt,
         QStringLiteral("{") + uuidText(mine.id) + "}"},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.storedID)
            defaults->setValue(RecipeState::loadedRecipeIDKey, *row.storedID);
        else
            defaults->remove(RecipeState::loadedRecipeIDKey);
        // A new state per case, so no Recipe loaded by the case before is still there.
        state = makeState();
        await([&](auto done) { state->restoreLoadedRecipe(done); });

        // No reload() came before: the restore did the listing, and the one file adds one row.
        EXPECT_EQ(state->summaries().size(), BuiltInRecipes::all().size() + 1);
        EXPECT_EQ(state->loadedRecipe() ? std::optional(state->loadedRecipe()->id) : std::nullopt,
                  row.loaded);
        EXPECT_EQ(defaults->stringValue(RecipeState::loadedRecipeIDKey), row.keyLeft);
        EXPECT_EQ(pipeline.pipeline(), working); // the steps came back on their own
        EXPECT_EQ(state->hasUnsavedChanges(), row.loaded.has_value());
        EXPECT_FALSE(state->lastError());
        // Being restored doesn't count as being used, so the recent list stays empty.
        EXPECT_TRUE(state->recentIDs().empty());
    }
}

// A restore that finishes late must not push out what the user has chosen in the meantime.
TEST_F(RecipeStateTest, RestoreLeavesARecipeLoadedMeanwhileInPlace) {
    const Recipe last = sampleRecipe("Last launch");
    const Recipe now = sampleRecipe("Chosen now");
    writeRecipe(last, "last");
    writeRecipe(now, "now");
    defaults->setValue(RecipeState::loadedRecipeIDKey, uuidText(last.id));
    reload(); // the library knows both files, so the load below can finish first

    bool restored = false;
    bool loaded = false;
    // Both are started before the event loop runs again, so they overlap; the wait below lasts
    // until both have ended.
    state->restoreLoadedRecipe([&] { restored = true; });
    state->loadRecipe(now.id, [&] { loaded = true; });
    ASSERT_EVENTUALLY(restored && loaded);
    ASSERT_TRUE(state->loadedRecipe());
    EXPECT_EQ(state->loadedRecipe()->id, now.id);
    EXPECT_EQ(pipeline.pipeline(), now.pipeline);
    // The steps are those of the chosen Recipe. Had the restore taken over the title alone, they
    // would show as changed.
    EXPECT_FALSE(state->hasUnsavedChanges());
}

// Loading and New register no undo entry and start a fresh history: no undo reaches the steps of before.
TEST_F(RecipeStateTest, LoadingReplacesTheStepsWithAFreshUndoHistory) {
    // An undo stack with one entry and a selected step are set up first, so that there is
    // something for the load to clear.
    QUndoStack undo;
    pipeline.setUndoStack(&undo);
    pipeline.addStep(resizeKind);
    ASSERT_EQ(undo.count(), 1);
    const Recipe recipe = sampleRecipe("Loaded");
    writeRecipe(recipe, "Loaded");
    reload();
    pipeline.setSelectedActionID(pipeline.pipeline().actions.front().id);

    // Created after the reload, so that the counts cover the load alone.
    QSignalSpy loadedSpy(state.get(), &RecipeState::loadedRecipeChanged);
    QSignalSpy recents(state.get(), &RecipeState::recentIDsChanged);
    load(recipe.id);
    EXPECT_EQ(pipeline.pipeline(), recipe.pipeline);
    EXPECT_FALSE(pipeline.selectedActionID());
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(state->loadedRecipe(), recipe);
    EXPECT_TRUE(state->loadedCompatibilityWarnings().empty());
    EXPECT_EQ(loadedSpy.count(), 1);
    EXPECT_EQ(recents.count(), 1);
    EXPECT_EQ(defaults->stringValue(RecipeState::loadedRecipeIDKey), uuidText(recipe.id));
    EXPECT_EQ(state->recentIDs(), std::vector<QUuid>{recipe.id});
    EXPECT_EQ(state->pickerTitle(), "Loaded");

    // The saved working steps are the Recipe's: the next launch finds them.
    PipelineState nextLaunch(reopened(*defaults));
    // Reads the steps back through reopened defaults, without any explicit save in the test.
    EXPECT_EQ(nextLaunch.pipeline(), recipe.pipeline);

    // Untitled without clearing keeps the steps; with clearing empties them.
    state->unloadRecipe(false);
    // The title and the stored id go, the steps stay. Since they now belong to no Recipe, they
    // count as unsaved.
    EXPECT_FALSE(state->loadedRecipe());
    EXPECT_FALSE(defaults->stringValue(RecipeState::loadedRecipeIDKey));
    EXPECT_EQ(pipeline.pipeline(), recipe.pipeline);
    EXPECT_TRUE(state->hasUnsavedUntitledSteps());
    // Loaded again because the first unload has already let go of the Recipe.
    load(recipe.id);
    state->unloadRecipe(true);
    EXPECT_TRUE(pipeline.pipeline().actions.empty());
    // Unloading takes nothing from the recent list, and loading the same Recipe twice has left it
    // there once.
    EXPECT_EQ(state->recentIDs(), std::vector<QUuid>{recipe.id});
    EXPECT_EQ(undo.count(), 0);
}

// An unknown step is reported but neither dropped nor treated as a failure. The known step beside
// it shows that the single warning is for the unknown one.
TEST_F(RecipeStateTest, ARecipeWithUnknownStepsLoadsWithItsWarnings) {
    Recipe odd = sampleRecipe("Odd", 1);
    odd.pipeline.actions.push_back(sampleStep("{}", true, "com.example.unknown"));
    writeRecipe(odd, "Odd");
    reload();
    load(odd.id);
    ASSERT_EQ(state->loadedCompatibilityWarnings().size(), 1u);
    EXPECT_TRUE(state->loadedCompatibilityWarnings()[0].message.contains(
        "a step this version doesn't know (unknown)"));
    EXPECT_EQ(pipeline.pipeline(), odd.pipeline); // the step is kept
}

// A load that fails has to leave the loaded Recipe and the unsaved edits alone. Its sentence goes
// to lastError and into the diagnostics, where the same sentence isn't recorded again while it is
// still showing.
TEST_F(RecipeStateTest, FailedLoadKeepsTheLoadedRecipeAndRecordsItsSentenceOnce) {
    const Recipe recipe = savedAndLoaded("Kept");
    // An edit that a failed load could lose.
    pipeline.addStep("com.harvik.quorvelle.action.rename");
    const Pipeline edited = pipeline.pipeline();

    QSignalSpy errors(state.get(), &RecipeState::lastErrorChanged);
    const QUuid unknown = QUuid::createUuid();
    load(unknown);
    EXPECT_EQ(state->lastError(), "The Recipe could not be found in the library.");
    EXPECT_EQ(state->loadedRecipe(), recipe);
    EXPECT_EQ(pipeline.pipeline(), edited);
    EXPECT_EQ(recipeErrorEvents(), 1);
    EXPECT_EQ(diagnostics.events().back().message, "The Recipe could not be found in the library.");

    // The same sentence while it is still shown records nothing; once dismissed it records again.
    load(unknown);
    EXPECT_EQ(recipeErrorEvents(), 1);
    // One signal for two failures. If a load cleared the old sentence before it failed, this would
    // be 3: set, cleared, set again.
    EXPECT_EQ(errors.count(), 1);
    state->setLastError(std::nullopt);
    load(unknown);
    EXPECT_EQ(recipeErrorEvents(), 2);

    // A damaged file gives the reader's sentence.
    const fs::path file = folder / "Kept.quorvellerecipe";
    // The format name is right and only the schema version is too high, so the refusal comes from
    // the version. The file changes after the listing, which shows that loading reads it again.
    writeBytes(file, "{\"format\":\"com.harvik.quorvelle.recipe\",\"schemaVersion\":7}");
    load(recipe.id);
    EXPECT_EQ(state->lastError(),
              "This Recipe was created by a newer version of Quorvelle and cannot be edited safely.");

    // A success clears the sentence.
    load(webImagesID);
    EXPECT_FALSE(state->lastError());
}

// Fills the history to its limit and adds one more error. The oldest entry has to go, paths must
// not reach the recorded text, and the saved history must equal the one in memory.
TEST_F(RecipeStateTest, TheHistoryKeepsTheNewestHundredErrors) {
    QList<DiagnosticEvent> full;
    for (int i = 0; i < 100; ++i)
        full.append(DiagnosticEvent{QUuid::createUuid(),
                                    QDateTime::currentDateTimeUtc(),
                                    "Execution",
                                    "FileFailed",
                                    QString::number(i),
                                    {},
                                    {},
                                    {}});
    // The messages run from "0" to "99". The new error would be the 101st entry, so "0" is dropped
    // and "1" becomes the first.
    diagnostics.setEvents(full);
    state->setLastError(
        QStringLiteral("The Recipe could not be saved. “/home/someone/Secret.quorvellerecipe”"));
    ASSERT_EQ(diagnostics.events().size(), 100);
    EXPECT_EQ(diagnostics.events().front().message, "1");
    EXPECT_EQ(diagnostics.events().back().subsystem, "Recipes");
    // The recorded text must not give away the user's folder, although the sentence passed in
    // contains the whole path.
    EXPECT_FALSE(diagnostics.events().back().message.contains("someone"));
    QCoreApplication::processEvents(); // the file is written once the turn ends
    DiagnosticsLog saved(reopened(*defaults));
    saved.load();
    EXPECT_EQ(saved.events(), diagnostics.events());
}

// While a run holds the lock, loading, unloading and reverting are silently without effect: no
// signal and no error. Waiting for the load still works, because its callback is called even when
// it is refused.
TEST_F(RecipeStateTest, LoadingAndUnloadingWhileLockedChangeNothing) {
    const Recipe first = savedAndLoaded("First");
    const Recipe second = sampleRecipe("Second");
    writeRecipe(second, "Second");
    reload();

    locked = true;
    QSignalSpy loadedSpy(state.get(), &RecipeState::loadedRecipeChanged);
    load(second.id);
    state->unloadRecipe(true);
    state->revertToLoadedRecipe();
    EXPECT_EQ(state->loadedRecipe(), first);
    EXPECT_EQ(pipeline.pipeline(), first.pipeline);
    EXPECT_EQ(loadedSpy.count(), 0);
    EXPECT_FALSE(state->lastError());

    // The lock setting in while the library opens the file drops the result.
    locked = false;
    bool done = false;
    state->loadRecipe(second.id, [&] { done = true; });
    // Set after the load has started but before the event loop delivers its result, so the lock
    // has to be checked again at that point.
    locked = true;
    ASSERT_EVENTUALLY(done);
    EXPECT_EQ(state->loadedRecipe(), first);
    EXPECT_EQ(pipeline.pipeline(), first.pipeline);
    // The dropped load doesn't enter the recent list either.
    EXPECT_EQ(state->recentIDs(), std::vector<QUuid>{first.id});
}

// Follows the recent list through its limit, a repeated load, a restart and a deleted file, and
// checks that the summaries and the stored list agree with it.
TEST_F(RecipeStateTest, RecentListHoldsEightDistinctIdsNewestFirst) {
    std::vector<Recipe> recipes;
    // Nine Recipes, R1 to R9, one more than the list holds. Index i stands for R(i+1).
    for (int i = 1; i <= 9; ++i) {
        recipes.push_back(sampleRecipe(QStringLiteral("R%1").arg(i)));
        writeRecipe(recipes.back(), recipes.back().name.toStdString());
    }
    reload();
    for (int i = 0; i < 8; ++i)
        load(recipes[i].id);
    // After eight loads the list runs from R8 down to R1. Loading R3 again moves it to the front,
    // and the length stays 8.
    load(recipes[2].id); // again: once, at the front
    ASSERT_EQ(state->recentIDs().size(), 8u);
    EXPECT_EQ(state->recentIDs().front(), recipes[2].id);
    EXPECT_EQ(std::ranges::count(state->recentIDs(), recipes[2].id), 1);
    load(recipes[8].id); // a ninth: the oldest of eight goes
    ASSERT_EQ(state->recentIDs().size(), 8u);
    EXPECT_EQ(state->recentIDs().front(), recipes[8].id);
    // R1 was loaded first and not again, so it is the one that makes room for R9.
    EXPECT_EQ(std::ranges::count(state->recentIDs(), recipes[0].id), 0);
    EXPECT_EQ(idsOf(state->recentSummaries()), state->recentIDs());

    // The list survives a restart.
    const std::vector<QUuid> before = state->recentIDs();
    // Built over reopened defaults, so the list can come only from what was stored.
    RecipeState nextLaunch(pipeline, library, reopened(*defaults));
    EXPECT_EQ(nextLaunch.recentIDs(), before);

    // A file deleted behind the application's back drops out at the next listing.
    fs::remove(folder / "R9.quorvellerecipe");
    reload();
    // Seven and not eight: R1, pushed out earlier, doesn't come back to fill the gap.
    EXPECT_EQ(state->recentIDs().size(), 7u);
    EXPECT_EQ(std::ranges::count(state->recentIDs(), recipes[8].id), 0);
    // The shortened list is stored as well, or the deleted Recipe would return at the next launch.
    EXPECT_EQ(storedRecents(*defaults).size(), 7);
    EXPECT_EQ(idsOf(state->recentSummaries()), state->recentIDs());
}

// Reading and cleaning are separate. At construction a text that is no UUID is skipped, while an
// entry that is no text voids the whole list; ids without a Recipe stay until a listing proves
// them missing.
TEST_F(RecipeStateTest, StoredRecentsAreReadStrictlyAndCleanedAtTheNextListing) {
    const Recipe kept = sampleRecipe("Kept");
    writeRecipe(kept, "Kept");
    // Well formed but without a file, so it is read at first and goes at the listing.
    const QUuid missing = QUuid::createUuid();

    struct Case {
        const char* name;
        QJsonValue stored;
        // What a new state holds before it knows the library. Repeated ids are left in, both here
        // and after the listing.
        std::vector<QUuid> read;
        std::vector<QUuid> afterListing;
    };
    const std::vector<Case> cases{
        {"mixed entries",
         QJsonArray{uuidText(kept.id).toLower(), "not-a-uuid", uuidText(missing), uuidText(webImagesID)},
         {kept.id, missing, webImagesID},
         {kept.id, webImagesID}},
        {"duplicates kept as stored",
         QJsonArray{uuidText(kept.id), uuidText(kept.id)},
         {kept.id, kept.id},
         {kept.id, kept.id}},
        {"not an array of texts", QJsonArray{uuidText(kept.id), 7}, {}, {}},
        {"a single text", QJsonValue(uuidText(kept.id)), {}, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Written before the new state is made, since the list is expected to be there right after
        // construction.
        defaults->setValue(RecipeState::recentRecipeIDsKey, row.stored);
        state = makeState();
        EXPECT_EQ(state->recentIDs(), row.read);
        EXPECT_EQ(defaults->value(RecipeState::recentRecipeIDsKey), row.stored); // nothing written back yet
        reload();
        EXPECT_EQ(state->recentIDs(), row.afterListing);
        QJsonArray expected;
        // Built with uuidText, so the id stored in lower case is expected in the usual form once
        // the cleaned list has been written.
        for (const QUuid& id : row.afterListing)
            expected.append(uuidText(id));
        EXPECT_EQ(storedRecents(*defaults), expected);
    }
}

} // namespace
} // namespace quorvelle
