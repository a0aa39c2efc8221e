/*
 * Drives the recipe state through save, save as new, duplicate, rename, delete and export, and
 * compares what it reports with the files that end up in the library folder. Each test puts a
 * Recipe in place, changes the shared pipeline so that there are unsaved steps, runs one operation
 * to its callback, and then checks the loaded Recipe, the summaries, the recent ids and the last
 * error. Files are read back and decoded, so a result held only in memory does not pass. The order
 * inside a test matters, because later steps build on the Recipe, files and error left by earlier
 * ones.
 */
#include "RecipeStateFixture.h"
#include "core/steps/ResizeParameters.h"
#include "core/text/JsonValues.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/OpenedRecipe.h"

#include <QDateTime>
#include <atomic>
#include <unistd.h>

namespace quorvelle {
namespace {

using namespace test;

// Has to equal the id of the built-in Recipe named "Web Images": the tests load it by this id and
// pass it to BuiltInRecipes::recipe, whose result they dereference.
const QUuid webImagesID = QUuid::fromString(QStringLiteral("9DF9A0A4-32F5-4E44-9E41-000000000001"));
const QString renameKind = QStringLiteral("com.harvik.quorvelle.action.rename");

// A document that does not open is recorded as a failure and gives an empty Recipe, so the
// caller's comparisons still run instead of reading an empty result.
Recipe decoded(const QByteArray& bytes) {
    auto opened = openRecipeDocument(bytes);
    EXPECT_TRUE(opened);
    return opened ? opened->recipe : Recipe{};
}

// Valid resize settings whose width of 321 is meant to differ from the saved step, so that putting
// them in counts as an edit.
QByteArray otherResizeData() {
    ResizeParameters parameters;
    parameters.width = 321;
    return *parameters.encodedData();
}

// Adds lookups in the listed summaries to the recipe fixture. Both return null when nothing
// matches, which lets a test assert that a Recipe is absent.
class RecipeEditingTest : public RecipeStateTest {
protected:
    // The pointer leads into the state's own list, so look the row up again after an operation
    // that may list the Recipes anew.
    const RecipeSummary* row(const QUuid& id) const {
        const auto found = std::ranges::find(state->summaries(), id, &RecipeSummary::id);
        return found == state->summaries().end() ? nullptr : &*found;
    }

    // Names are not unique, so this gives the first match only. Use it for names that a test knows
    // to occur once, and the id otherwise.
    const RecipeSummary* rowNamed(const QString& name) const {
        const auto found = std::ranges::find(state->summaries(), name, &RecipeSummary::name);
        return found == state->summaries().end() ? nullptr : &*found;
    }
};

// The edited mark is a comparison with the loaded Recipe, not a flag set by the first change:
// undoing a change clears it. Steps without a loaded Recipe are reported separately, as untitled,
// and leave the title alone.
TEST_F(RecipeEditingTest, UnsavedChangesConcernTheStepsOnly) {
    EXPECT_FALSE(state->hasUnsavedChanges());
    EXPECT_FALSE(state->hasUnsavedUntitledSteps());
    EXPECT_EQ(state->pickerTitle(), "No Recipe");
    pipeline.addStep(renameKind);
    EXPECT_TRUE(state->hasUnsavedUntitledSteps());
    EXPECT_EQ(state->pickerTitle(), "No Recipe");

    // Loading replaces the untitled step added above, so both kinds of unsaved work are gone
    // afterwards.
    const Recipe recipe = savedAndLoaded("Photos", 1);
    const QUuid step = recipe.pipeline.actions[0].id;
    EXPECT_FALSE(state->hasUnsavedChanges());
    EXPECT_FALSE(state->hasUnsavedUntitledSteps());

    struct Edit {
        const char* name;
        std::function<void()> apply;
        bool edited;
    };
    const QByteArray original = recipe.pipeline.actions[0].parameterData;
    // The rows run in order on one pipeline, and each "back" row undoes the row before it. The
    // removal comes last because it takes away the step that the other rows address by id. The
    // step added in its place has the same kind and settings but still counts as an edit.
    const std::vector<Edit> edits{
        {"settings changed", [&] { pipeline.updateParameterData(step, otherResizeData()); }, true},
        {"settings changed back", [&] { pipeline.updateParameterData(step, original); }, false},
        {"switched off", [&] { pipeline.toggleStep(step); }, true},
        {"switched on again", [&] { pipeline.toggleStep(step); }, false},
        {"removed and added again with the same settings",
         [&] {
             pipeline.removeStep(step);
             pipeline.addStep(resizeKind);
         },
         true},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply();
        EXPECT_EQ(state->hasUnsavedChanges(), edit.edited);
        EXPECT_EQ(state->pickerTitle(), edit.edited ? "Photos — Edited" : "Photos");
    }

    // Brings back the exact saved pipeline, including the step that the last row removed.
    state->revertToLoadedRecipe();
    EXPECT_EQ(pipeline.pipeline(), recipe.pipeline);
    EXPECT_FALSE(state->hasUnsavedChanges());
    EXPECT_FALSE(state->lastError());
}

// Saving in place may replace the steps and the update time, but has to carry over the summary,
// output policy, creation time and file name, none of which the caller passes.
TEST_F(RecipeEditingTest, SaveInPlaceKeepsTheFileAndClearsTheEditedMark) {
    Recipe recipe = sampleRecipe("Photos");
    recipe.summary = "Keep this";
    recipe.preferredOutputPolicy = OutputPolicy{};
    const fs::path file = writeRecipe(recipe, "Photos 3"); // a numbered name is still its own
    reload();
    load(recipe.id);
    pipeline.addStep(renameKind);
    const Pipeline edited = pipeline.pipeline();
    ASSERT_TRUE(state->hasUnsavedChanges());

    // Whole seconds on both sides keep the later comparison from failing on a fraction: a start at
    // 100.9 s gives 100, and a save at 100.95 s also gives 100, which passes.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    await([&](auto done) { state->saveLoadedRecipe(std::nullopt, std::nullopt, done); });
    EXPECT_FALSE(state->lastError());
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"Photos 3.quorvellerecipe"});
    const Recipe stored = decoded(fileBytes(file));
    EXPECT_EQ(stored.pipeline, edited);
    EXPECT_EQ(stored.name, "Photos");
    EXPECT_EQ(stored.summary, "Keep this");
    EXPECT_EQ(stored.preferredOutputPolicy, OutputPolicy{});
    EXPECT_EQ(stored.createdAt, recipe.createdAt);
    EXPECT_GE(stored.updatedAt.toSecsSinceEpoch(), before);
    // Equality covers the dates too, so the Recipe kept in memory must not hold a finer time than
    // the one the file gives back.
    EXPECT_EQ(state->loadedRecipe(), stored);
    EXPECT_EQ(state->pickerTitle(), "Photos");
    EXPECT_EQ(row(recipe.id)->pipeline, edited); // listed again

    // A new name moves the file; an empty description removes it; a blank name keeps the name.
    await([&](auto done) { state->saveLoadedRecipe(QStringLiteral("  Albums \n"), QString(), done); });
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"Albums.quorvellerecipe"});
    EXPECT_EQ(state->loadedRecipe()->name, "Albums");
    EXPECT_FALSE(state->loadedRecipe()->summary);
    await([&](auto done) {
        state->saveLoadedRecipe(QStringLiteral("   "), QStringLiteral("New words"), done);
    });
    EXPECT_EQ(state->loadedRecipe()->name, "Albums");
    EXPECT_EQ(decoded(fileBytes(folder / "Albums.quorvellerecipe")).summary, "New words");
    EXPECT_EQ(state->recentIDs().front(), recipe.id);
}

// Covers the two states without a file to write: no Recipe loaded, and a built-in loaded. Neither
// is an error, and the edits stay unsaved.
TEST_F(RecipeEditingTest, SavingWithNothingToSaveIntoDoesNothing) {
    pipeline.addStep(renameKind);
    await([&](auto done) { state->saveLoadedRecipe(std::nullopt, std::nullopt, done); });
    load(webImagesID);
    // Loading the built-in replaced the first added step, so another is needed to have something
    // unsaved again.
    pipeline.addStep(renameKind);
    await([&](auto done) { state->saveLoadedRecipe(std::nullopt, std::nullopt, done); });
    EXPECT_TRUE(folderEntries(folder).empty());
    EXPECT_FALSE(state->lastError());
    EXPECT_TRUE(state->hasUnsavedChanges());
}

// A save that breaks off midway must leave the old file byte for byte, no partial or renamed file
// beside it, and the loaded Recipe, recent ids and unsaved edits as they were.
TEST_F(RecipeEditingTest, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    const Recipe recipe = savedAndLoaded("Precious");
    const fs::path file = folder / "Precious.quorvellerecipe";
    const QByteArray before = fileBytes(file);
    pipeline.addStep(renameKind);

    // Half the document goes out, then the disk is full.
    std::atomic<int> calls = 0;
    library.setWriteFunctionForTesting([&calls](int fd, const char* data, size_t size) -> ssize_t {
        // The short count tells the writer that bytes remain. For a 400-byte document the first
        // call writes 200, and the call for the other 200 fails.
        if (calls++ == 0)
            return ::write(fd, data, size / 2);
        // The reason at the end of the expected sentence is the system's text for this errno
        // value.
        errno = ENOSPC;
        return -1;
    });
    const std::vector<QUuid> recents = state->recentIDs();
    await([&](auto done) { state->saveLoadedRecipe(QStringLiteral("Renamed"), std::nullopt, done); });
    const QString sentence = "The Recipe could not be saved. No space left on device";
    EXPECT_EQ(state->lastError(), sentence);
    EXPECT_EQ(fileBytes(file), before);
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"Precious.quorvellerecipe"});
    EXPECT_EQ(state->loadedRecipe(), recipe);
    EXPECT_TRUE(state->hasUnsavedChanges());
    EXPECT_EQ(state->recentIDs(), recents);
    EXPECT_EQ(recipeErrorEvents(), 1);

    // Save as new and duplicate fail the same way and change nothing either.
    state->setLastError(std::nullopt);
    // Starting the count again gives this operation its own half-written file. Without it the very
    // first write would fail and the partial case would go untested.
    calls = 0;
    await([&](auto done) { state->saveAsNewRecipe("Fresh", std::nullopt, done); });
    EXPECT_EQ(state->lastError(), sentence);
    calls = 0;
    await([&](auto done) { state->duplicateRecipe(recipe.id, done); });
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"Precious.quorvellerecipe"});
    EXPECT_EQ(state->loadedRecipe(), recipe);
    EXPECT_EQ(fileBytes(file), before);
}

// The save must take its steps when it is asked for, and on finishing must not put its own Recipe
// back over the one loaded meanwhile.
TEST_F(RecipeEditingTest, ASaveThatFinishesAfterAnotherLoadLeavesThatLoadInPlace) {
    const Recipe other = sampleRecipe("Other");
    writeRecipe(other, "Other");
    const Recipe first = savedAndLoaded("First");
    pipeline.addStep(renameKind);
    const Pipeline edited = pipeline.pipeline();

    // The load is asked for first, so the library answers it first; the save still reads the steps
    // that belong to the first Recipe.
    bool loaded = false;
    bool saved = false;
    // Neither call is waited for before the next is made; waiting here would remove the overlap
    // under test.
    state->loadRecipe(other.id, [&] { loaded = true; });
    state->saveLoadedRecipe(std::nullopt, std::nullopt, [&] { saved = true; });
    ASSERT_EVENTUALLY(loaded && saved);
    EXPECT_EQ(decoded(fileBytes(folder / "First.quorvellerecipe")).pipeline, edited);
    EXPECT_EQ(state->loadedRecipe(), other);
    EXPECT_EQ(pipeline.pipeline(), other.pipeline);
    EXPECT_FALSE(state->hasUnsavedChanges());
    // The newest comes first. The save finishes last and moves First to the front, although Other
    // is the loaded Recipe.
    EXPECT_EQ(state->recentIDs(), (std::vector<QUuid>{first.id, other.id}));
}

// A name already in use is no obstacle: the Recipe keeps the trimmed name, and only the file name
// gets a number.
TEST_F(RecipeEditingTest, SaveAsNewMakesTheNewRecipeTheLoadedOne) {
    writeRecipe(sampleRecipe("Web Images"), "Web Images");
    reload();
    load(webImagesID); // a built-in, whose warnings are none
    pipeline.addStep(renameKind);
    const Pipeline steps = pipeline.pipeline();

    const qint64 before = QDateTime::currentSecsSinceEpoch();
    await([&](auto done) { state->saveAsNewRecipe(QStringLiteral("\n Web Images  "), QString(), done); });
    EXPECT_FALSE(state->lastError());
    ASSERT_TRUE(state->loadedRecipe());
    const Recipe made = *state->loadedRecipe();
    EXPECT_NE(made.id, webImagesID);
    EXPECT_EQ(made.name, "Web Images");
    EXPECT_FALSE(made.summary); // an empty description is none
    EXPECT_EQ(made.createdAt, made.updatedAt);
    EXPECT_GE(made.createdAt.toSecsSinceEpoch(), before);
    EXPECT_FALSE(made.preferredOutputPolicy);
    EXPECT_EQ(made.pipeline, steps);
    EXPECT_FALSE(state->hasUnsavedChanges());
    EXPECT_TRUE(state->loadedCompatibilityWarnings().empty());
    EXPECT_EQ(decoded(fileBytes(folder / "Web Images 2.quorvellerecipe")), made);
    // The id is also stored in the defaults, so the saved choice follows the new Recipe and not
    // the built-in it came from.
    EXPECT_EQ(defaults->stringValue(RecipeState::loadedRecipeIDKey), uuidText(made.id));
    EXPECT_EQ(state->recentIDs(), (std::vector<QUuid>{made.id, webImagesID}));
    // The three are the built-in, the file written at the start and the Recipe just saved.
    EXPECT_EQ(std::ranges::count(state->summaries(), QStringLiteral("Web Images"), &RecipeSummary::name), 3);

    await([&](auto done) { state->saveAsNewRecipe("Described", QStringLiteral("Words"), done); });
    EXPECT_EQ(state->loadedRecipe()->summary, "Words");
}

// The copy is made from the library's stored version, gets its own id and dates, and does not
// become the loaded or a recent Recipe.
TEST_F(RecipeEditingTest, DuplicateCopiesTheStoredRecipeUnderANewId) {
    const Recipe source = savedAndLoaded("Album");
    pipeline.addStep(renameKind); // unsaved edits are not part of the copy
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    await([&](auto done) { state->duplicateRecipe(source.id, done); });
    const RecipeSummary* copy = rowNamed("Album Copy");
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id, source.id);
    EXPECT_EQ(copy->pipeline, source.pipeline); // the same step ids
    EXPECT_EQ(copy->fileURL, folder / "Album Copy.quorvellerecipe");
    const Recipe stored = decoded(fileBytes(*copy->fileURL));
    EXPECT_EQ(stored.createdAt, stored.updatedAt);
    EXPECT_GE(stored.createdAt.toSecsSinceEpoch(), before);
    EXPECT_EQ(state->loadedRecipe(), source);
    EXPECT_EQ(state->recentIDs(), std::vector<QUuid>{source.id});

    // A copy of the copy gets the suffix again; a built-in can be duplicated.
    await([&](auto done) { state->duplicateRecipe(copy->id, done); });
    EXPECT_TRUE(rowNamed("Album Copy Copy"));
    await([&](auto done) { state->duplicateRecipe(webImagesID, done); });
    const RecipeSummary* builtInCopy = rowNamed("Web Images Copy");
    ASSERT_TRUE(builtInCopy);
    EXPECT_FALSE(builtInCopy->isBuiltIn);
    EXPECT_EQ(builtInCopy->pipeline, BuiltInRecipes::recipe(webImagesID)->pipeline);
    EXPECT_FALSE(state->lastError());

    // An id the library does not know is reported as an error instead of being ignored.
    await([&](auto done) { state->duplicateRecipe(QUuid::createUuid(), done); });
    EXPECT_EQ(state->lastError(), "The Recipe could not be found in the library.");
}

// A rename writes the new name with the stored steps, so the unsaved step is neither saved nor
// lost and the title stays marked as edited.
TEST_F(RecipeEditingTest, RenameChecksTheNameAndKeepsUnsavedEdits) {
    const Recipe recipe = savedAndLoaded("Before");
    pipeline.addStep(renameKind);
    const QString sentence = "Recipe names must be between 1 and 200 characters.";
    struct Case {
        const char* name;
        QString newName;
        bool accepted;
    };
    // 200 user-perceived characters in 201 code points: the last one is "e" and a combining accent.
    const QString twoHundred = QString::fromUtf8("\xC3\xA9").repeated(199) + QString::fromUtf8("e\xCC\x81");
    // All rows rename the same Recipe, so the trimmed name has to come last for the file check
    // after the loop to hold.
    const std::vector<Case> cases{
        {"only spaces", QStringLiteral(" \n\t "), false},
        {"201 characters", QString(201, 'x'), false},
        {"200 characters, some of them combined", twoHundred, true},
        {"trimmed", QStringLiteral("  After  "), true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        state->setLastError(std::nullopt);
        // A refused name must leave the folder as the previous row left it, so the listing is
        // taken anew for each row.
        const std::vector<std::string> filesBefore = folderEntries(folder);
        await([&](auto done) { state->renameRecipe(recipe.id, entry.newName, done); });
        if (!entry.accepted) {
            EXPECT_EQ(state->lastError(), sentence);
            EXPECT_EQ(folderEntries(folder), filesBefore);
            continue;
        }
        EXPECT_FALSE(state->lastError());
        const QString expected = entry.newName.trimmed();
        EXPECT_EQ(state->loadedRecipe()->name, expected);
        EXPECT_EQ(state->loadedRecipe()->pipeline, recipe.pipeline);
        EXPECT_TRUE(state->hasUnsavedChanges());
        EXPECT_EQ(state->pickerTitle(), expected + " — Edited");
        EXPECT_EQ(row(recipe.id)->name, expected);
        ASSERT_EQ(row(recipe.id)->fileURL.has_value(), true);
        // The path comes from the row and is not built from the name: the 200-character name takes
        // 199 × 2 + 3 = 401 bytes in UTF-8, more than the 255 that common Linux file systems allow
        // for a file name.
        EXPECT_EQ(decoded(fileBytes(*row(recipe.id)->fileURL)).name, expected);
        EXPECT_EQ(state->loadedRecipe()->updatedAt, decoded(fileBytes(*row(recipe.id)->fileURL)).updatedAt);
    }
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"After.quorvellerecipe"});

    await([&](auto done) { state->renameRecipe(webImagesID, "Mine", done); });
    EXPECT_EQ(state->lastError(), "Built-in Recipes can't be changed. Duplicate one to edit it.");
    EXPECT_EQ(row(webImagesID)->name, "Web Images");
}

// Deleting the loaded Recipe unloads it and forgets its stored id, but its steps stay in the
// pipeline and now count as untitled work.
TEST_F(RecipeEditingTest, DeleteSendsTheFileToTheTrashAndLeavesTheSteps) {
    const Recipe other = savedAndLoaded("Other");
    const Recipe recipe = savedAndLoaded("Bin Me");
    const fs::path file = folder / "Bin Me.quorvellerecipe";
    // Read before the deletion, to show later that the file in the trash is the same one.
    const QByteArray bytes = fileBytes(file);

    await([&](auto done) { state->deleteRecipe(recipe.id, done); });
    EXPECT_FALSE(state->lastError());
    EXPECT_FALSE(fs::exists(file));
    // The freedesktop.org trash keeps its files in Trash/files under XDG_DATA_HOME. The variable
    // has to be set for the test, since an empty value would make this a relative path.
    const fs::path trash = fs::path(qgetenv("XDG_DATA_HOME").toStdString()) / "Trash" / "files";
    EXPECT_EQ(fileBytes(trash / "Bin Me.quorvellerecipe"), bytes);
    EXPECT_FALSE(state->loadedRecipe());
    EXPECT_EQ(state->pickerTitle(), "No Recipe");
    EXPECT_FALSE(defaults->stringValue(RecipeState::loadedRecipeIDKey));
    EXPECT_EQ(pipeline.pipeline(), recipe.pipeline);
    EXPECT_TRUE(state->hasUnsavedUntitledSteps());
    EXPECT_EQ(state->recentIDs(), std::vector<QUuid>{other.id});
    EXPECT_FALSE(row(recipe.id));

    // Deleting another Recipe leaves the loaded one alone; a built-in cannot go.
    load(other.id);
    await([&](auto done) { state->deleteRecipe(webImagesID, done); });
    EXPECT_EQ(state->lastError(), "Built-in Recipes can't be changed. Duplicate one to edit it.");
    EXPECT_EQ(state->loadedRecipe(), other);
    EXPECT_TRUE(row(webImagesID));
}

// Exporting by id gives the stored Recipe without unsaved steps, while exporting the current steps
// builds a new document from the pipeline. Neither adds a file to the library folder.
TEST_F(RecipeEditingTest, ExportsAreTheStoredRecipeOrTheCurrentSteps) {
    const Recipe recipe = savedAndLoaded("Shared");
    pipeline.addStep(renameKind);

    std::optional<QByteArray> exported;
    await([&](auto done) {
        state->exportDocumentData(recipe.id, [&, done](std::optional<QByteArray> bytes) {
            // The bytes are taken before done is called, so they are in place when the wait ends.
            exported = std::move(bytes);
            done();
        });
    });
    ASSERT_TRUE(exported);
    EXPECT_EQ(*exported, fileBytes(folder / "Shared.quorvellerecipe"));
    EXPECT_EQ(decoded(*exported), recipe); // without the unsaved step

    await([&](auto done) {
        state->exportDocumentData(webImagesID, [&, done](std::optional<QByteArray> bytes) {
            exported = std::move(bytes);
            done();
        });
    });
    ASSERT_TRUE(exported);
    EXPECT_EQ(decoded(*exported), *BuiltInRecipes::recipe(webImagesID));

    await([&](auto done) {
        state->exportDocumentData(QUuid::createUuid(), [&, done](std::optional<QByteArray> bytes) {
            exported = std::move(bytes);
            done();
        });
    });
    // The variable still held the built-in's bytes from the call before, so being empty now shows
    // that the callback ran and delivered nothing.
    EXPECT_FALSE(exported);
    EXPECT_EQ(state->lastError(), "The Recipe could not be found in the library.");

    state->unloadRecipe(false);
    const auto untitled = state->exportCurrentStepsData("Untitled Recipe");
    ASSERT_TRUE(untitled);
    const Recipe steps = decoded(*untitled);
    EXPECT_EQ(steps.name, "Untitled Recipe");
    // The exported steps get an id of their own, so the document cannot be taken for the Recipe
    // that was loaded before.
    EXPECT_NE(steps.id, recipe.id);
    EXPECT_FALSE(steps.summary);
    EXPECT_FALSE(steps.preferredOutputPolicy);
    EXPECT_EQ(steps.createdAt, steps.updatedAt);
    EXPECT_EQ(steps.pipeline, pipeline.pipeline());
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"Shared.quorvellerecipe"});
}

TEST_F(RecipeEditingTest, FileLocationIsTheLibrarysRecordedFile) {
    const Recipe recipe = savedAndLoaded("Located");
    // Turns the callback into a return value, so that each expectation below fits on one line.
    const auto location = [&](const QUuid& id) {
        std::optional<fs::path> found;
        await([&](auto done) {
            state->fileURLForRecipe(id, [&, done](std::optional<fs::path> file) {
                found = std::move(file);
                done();
            });
        });
        return found;
    };
    EXPECT_EQ(location(recipe.id), folder / "Located.quorvellerecipe");
    // A built-in has no file, and an unknown id has none either. Unlike an export, asking for the
    // location of an unknown id sets no error.
    EXPECT_FALSE(location(webImagesID));
    EXPECT_FALSE(location(QUuid::createUuid()));
    EXPECT_FALSE(state->lastError());
}

} // namespace
} // namespace quorvelle
