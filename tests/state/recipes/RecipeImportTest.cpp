/*
 * Checks how a Recipe file from outside the library is judged and then taken in. A test writes a
 * file into a folder of its own, lets RecipeState evaluate it on a worker, and gets back either a
 * reader's error or the opened Recipe with its warnings and its conflict with the library. The
 * tests that go on pass the opened part and a resolution to commitImport, then compare the loaded
 * Recipe, the step list, the defaults and the library folder. Evaluating must leave all of these
 * alone, and a commit that is refused must leave the library's files as they were.
 */
#include "RecipeStateFixture.h"
#include "core/text/JsonValues.h"
#include "recipes/BuiltInRecipes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <chrono>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle {
namespace {

using namespace test;
using Kind = RecipeImportConflict::Kind;
using Resolution = RecipeImportResolution;

// Has to stay the id of a built-in Recipe named "Web Images": the conflict table dereferences the
// lookup for it and expects that name back.
const QUuid webImagesID = QUuid::fromString(QStringLiteral("9DF9A0A4-32F5-4E44-9E41-000000000001"));

// Adds the import steps to the state fixture. Library files go through writeRecipe into `folder`,
// files to import through the helpers here into `outside`, so a look at `folder` shows exactly
// what an import stored.
class RecipeImportTest : public RecipeStateTest {
protected:
    // Kept apart from the library folder: a file written there instead would be listed as a stored
    // Recipe and conflict with itself.
    fs::path outside = makeTempFolder();

    // Uses the same encoder as the library files, so the opened Recipe can be compared with the
    // one passed in. A second call with the same name overwrites the first file.
    fs::path exported(const Recipe& recipe, const std::string& name) {
        const fs::path file = outside / (name + ".quorvellerecipe");
        writeBytes(file, encodeRecipeDocument(recipe));
        return file;
    }

    // The file as an older version wrote it, whose reading adds the migration warning.
    fs::path exportedAsVersionZero(const Recipe& recipe, const std::string& name) {
        // Version 0 in the document is not enough: the steps still hold their settings under
        // "parameterData", which the loop below moves to the older key "parameters".
        QJsonObject document = documentJson(recipe, 0);
        QJsonObject body = document["recipe"].toObject();
        QJsonObject steps = body["pipeline"].toObject();
        QJsonArray actions = steps["actions"].toArray();
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QJsonObject step = actions[i].toObject();
            // `take` removes the old key while handing over its value, so the step doesn't end up
            // with both keys.
            step["parameters"] = step.take("parameterData");
            actions[i] = step;
        }
        // Qt's JSON objects and arrays are values, so the changed copies have to be put back from
        // the inside out: step, actions, pipeline, recipe. Leave one out and the file keeps the
        // newer keys.
        steps["actions"] = actions;
        body["pipeline"] = steps;
        document["recipe"] = body;
        const fs::path file = outside / (name + ".quorvellerecipe");
        writeBytes(file, bytesOf(document));
        return file;
    }

    // Runs one evaluation to its end and hands back the answer, be it an evaluation or an error.
    // The outer optional tells "no answer yet" from "answered with an error"; if the wait runs
    // out, the test is marked failed and a reader's error takes the answer's place so that the
    // caller can go on.
    RecipeState::ImportEvaluationResult evaluate(const fs::path& file) {
        std::optional<RecipeState::ImportEvaluationResult> result;
        state->evaluateImport(
            file, [&](RecipeState::ImportEvaluationResult answer) { result = std::move(answer); });
        EXPECT_FALSE(result); // read on a worker: the answer comes through the event loop
        EXPECT_EVENTUALLY(result);
        return result.value_or(std::unexpected(RecipeOpenError::notARecipe()));
    }

    // For files that ought to open. An error fails the test with the reader's sentence, and the
    // caller continues with an empty evaluation, whose conflict and Recipe then fail the
    // comparisons that follow.
    RecipeImportEvaluation evaluated(const fs::path& file) {
        auto result = evaluate(file);
        EXPECT_TRUE(result) << (result ? "" : result.error().message().toStdString());
        return result.value_or(RecipeImportEvaluation{});
    }

    // Hands over the opened file but not the conflict found earlier, so commitImport can't rely on
    // that verdict and has to ask the library itself. Returns once the state calls `done`.
    void commit(const RecipeImportEvaluation& evaluation, Resolution resolution) {
        await([&](auto done) { state->commitImport(evaluation.opened, resolution, done); });
    }

    // Writes the file without telling the state. A test calls reload() afterwards, or leaves that
    // out on purpose to see what an unlisted library does. The file is named after the Recipe,
    // which lets tests address it as "Mine.quorvellerecipe".
    Recipe libraryRecipe(const QString& name) {
        Recipe recipe = sampleRecipe(name);
        writeRecipe(recipe, name.toStdString());
        return recipe;
    }
};

// Walks through the verdicts with one library Recipe and one built-in. The id is decisive first:
// with the same id, name and steps count, while summary, dates and output policy don't. With
// another id the steps are compared and the name is ignored, and then built-ins are no match,
// though their ids still are.
TEST_F(RecipeImportTest, EveryConflictWithTheLibraryIsFound) {
    const Recipe mine = libraryRecipe("Mine");
    reload();
    const Recipe builtIn = *BuiltInRecipes::recipe(webImagesID);

    struct Case {
        const char* name;
        // A function, so the file's Recipe is built when its case runs, from the `mine` and
        // `builtIn` captured by reference.
        std::function<Recipe()> file;
        // The name is the library Recipe's, not the file's, and stays empty when there is no
        // conflict.
        RecipeImportConflict expected;
    };
    const std::vector<Case> cases{
        {"exported unchanged", [&] { return mine; }, {Kind::sameIDIdenticalContent, "Mine"}},
        {"only the description and dates edited",
         [&] {
             Recipe file = mine;
             file.summary = "Other words";
             file.updatedAt = file.updatedAt.addDays(3);
             // The output policy is treated like the summary and the date: setting it to the
             // default still has to give identical content.
             file.preferredOutputPolicy = OutputPolicy{};
             return file;
         },
         {Kind::sameIDIdenticalContent, "Mine"}},
        {"name edited",
         [&] {
             Recipe file = mine;
             file.name = "Mine, renamed";
             return file;
         },
         {Kind::sameIDDifferentContent, "Mine"}},
        {"a step switched off",
         [&] {
             Recipe file = mine;
             // Needs a sample Recipe with at least two steps. A step's switch is part of the
             // content, even though the step itself stays.
             file.pipeline.actions[1].isEnabled = false;
             return file;
         },
         {Kind::sameIDDifferentContent, "Mine"}},
        {"same steps under another id",
         [&] {
             Recipe file = mine;
             file.id = QUuid::createUuid();
             // With a different id the changed name doesn't hide the match, and the conflict
             // reports "Mine", the name the user knows from the library.
             file.name = "Someone else's";
             return file;
         },
         {Kind::identicalContentDifferentID, "Mine"}},
        {"a built-in's steps under another id",
         [&] {
             Recipe file = builtIn;
             // The same steps as a built-in are no conflict once the id differs, unlike the case
             // above with a user's Recipe.
             file.id = QUuid::createUuid();
             return file;
         },
         {Kind::none, {}}},
        {"a built-in's id with other steps",
         [&] {
             Recipe file = sampleRecipe("Pretender");
             // Ids are compared with the built-ins too, so the verdict names the built-in and not
             // "Pretender".
             file.id = webImagesID;
             return file;
         },
         {Kind::sameIDDifferentContent, "Web Images"}},
        {"a built-in unchanged", [&] { return builtIn; }, {Kind::sameIDIdenticalContent, "Web Images"}},
        {"new", [&] { return sampleRecipe("New"); }, {Kind::none, {}}},
    };
    // Taken after the library is set up, to show at the end that evaluating all the cases added or
    // removed no file there.
    const auto filesBefore = folderEntries(folder);
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const Recipe file = entry.file();
        // The cases share one file name, so each overwrites the file of the case before.
        const RecipeImportEvaluation evaluation = evaluated(exported(file, "file"));
        EXPECT_EQ(evaluation.conflict, entry.expected);
        EXPECT_EQ(evaluation.opened.recipe, file);
    }
    EXPECT_EQ(folderEntries(folder), filesBefore);
    EXPECT_FALSE(state->loadedRecipe());
    EXPECT_FALSE(state->lastError());
}

// The listing remembers id and name, the files hold the steps. Damaging the files after reload()
// separates the two, which shows what an evaluation decides from the listing alone.
TEST_F(RecipeImportTest, AStoredRecipeThatCannotBeOpenedStillCounts) {
    const Recipe mine = libraryRecipe("Mine");
    const Recipe twin = libraryRecipe("Twin");
    reload();
    // Both files damaged after the listing: the same id stays a conflict, the content check skips it.
    writeBytes(folder / "Mine.quorvellerecipe", "broken");
    writeBytes(folder / "Twin.quorvellerecipe", "broken");
    // The file now holds just "broken", so the name "Mine" can come only from the listing. Content
    // that can't be read counts as different, which keeps the user from taking the two for the
    // same.
    EXPECT_EQ(evaluated(exported(mine, "mine")).conflict,
              (RecipeImportConflict{Kind::sameIDDifferentContent, "Mine"}));
    Recipe copy = twin;
    // With a fresh id nothing but the steps could lead to Twin, and those can't be read any more.
    copy.id = QUuid::createUuid();
    EXPECT_EQ(evaluated(exported(copy, "copy")).conflict, RecipeImportConflict{});
}

// Feeds the evaluation paths that are missing, are no regular file, are far too large or hold no
// Recipe. What counts is the sentence and also the time: opening a pipe or reading an endless
// device must not hold up the worker.
TEST_F(RecipeImportTest, FilesThatAreNoRecipeGiveTheReadersSentenceAtOnce) {
    const QString notAFile = "This isn't a file.";
    // Opening a FIFO for reading normally blocks until somebody opens it for writing, which nobody
    // does here.
    ASSERT_EQ(::mkfifo((outside / "fifo.quorvellerecipe").c_str(), 0600), 0);
    // The link has the right ending, but its target is a device that delivers zeros without end,
    // so the check has to look at the target.
    fs::create_symlink("/dev/zero", outside / "zero.quorvellerecipe");
    writeBytes(outside / "huge.quorvellerecipe", "{");
    // Raises the size to 2^40 bytes, one tebibyte, without filling the disk. Reading it to the end
    // would break the time limit below.
    fs::resize_file(outside / "huge.quorvellerecipe", 1ull << 40); // sparse
    writeBytes(outside / "text.quorvellerecipe", "hello");
    fs::create_directory(outside / "folder.quorvellerecipe");

    struct Case {
        const char* file;
        QString message;
    };
    const std::vector<Case> cases{
        {"missing.quorvellerecipe", "The file could not be read. (No such file or directory)"},
        {"fifo.quorvellerecipe", notAFile},
        {"zero.quorvellerecipe", notAFile},
        {"folder.quorvellerecipe", notAFile},
        {"huge.quorvellerecipe", "The file is too large to be a Quorvelle Recipe."},
        {"text.quorvellerecipe", "This is not a Quorvelle Recipe."},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.file);
        // Five seconds is generous for a refusal; the limit is there to catch a read that blocks
        // or goes on and on.
        const auto started = std::chrono::steady_clock::now();
        const auto result = evaluate(outside / entry.file);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        // Has to stop the test here, since the next line may ask for the error only if there is
        // one.
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), entry.message);
    }
    EXPECT_FALSE(state->lastError()); // the evaluation reports nothing itself
}

// A conflict can be found only against a listed library. Evaluating before the first listing
// therefore has to bring one about, or "Mine" would be taken for new.
TEST_F(RecipeImportTest, AFileOpenedBeforeTheFirstListingWaitsForIt) {
    const Recipe mine = libraryRecipe("Mine");
    ASSERT_TRUE(state->summaries().empty()); // nothing listed yet, as at launch
    Recipe changed = mine;
    // One step fewer under the same id, so the expected verdict is different content and not
    // identical.
    changed.pipeline.actions.pop_back();

    const RecipeImportEvaluation evaluation = evaluated(exported(changed, "opened at launch"));
    EXPECT_EQ(evaluation.conflict, (RecipeImportConflict{Kind::sameIDDifferentContent, "Mine"}));
    EXPECT_FALSE(state->summaries().empty());

    // With the launch listing under way, the evaluation waits for that one.
    state = makeState();
    bool restored = false;
    // Not awaited, so that the evaluation begins while this listing is still going on.
    state->restoreLoadedRecipe([&] { restored = true; });
    EXPECT_EQ(evaluated(exported(mine, "again")).conflict,
              (RecipeImportConflict{Kind::sameIDIdenticalContent, "Mine"}));
    // Nothing else waited for the restore, so it must have ended by the time the evaluation was
    // answered.
    EXPECT_TRUE(restored);
}

// Runs the three resolutions that write a file. All must end with the file's Recipe loaded and its
// steps in the list; they differ in whether the id and dates are kept and in how many user Recipes
// the library then holds.
TEST_F(RecipeImportTest, StoringResolutionsWriteAndLoadTheFilesRecipe) {
    Recipe incoming = sampleRecipe("Incoming", 1);
    // A step type the application doesn't know: it gives one warning, yet must come through
    // storing and loading unchanged.
    incoming.pipeline.actions.push_back(sampleStep("{}", true, "com.example.future-step"));
    incoming.summary = "From a friend";

    struct Case {
        const char* name;
        bool existsFirst;
        Resolution resolution;
        bool keepsID;
        std::size_t recipesAfter; // user Recipes in the library
    };
    const std::vector<Case> cases{
        {"import as is", false, Resolution::importAsIs, true, 1},
        {"replace existing", true, Resolution::replaceExisting, true, 1},
        {"import as copy", true, Resolution::importAsCopy, false, 2},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Starts each case with an empty library and a new state. The defaults and the step list
        // are shared by the cases, so the checks below look at the front of the recent list, not
        // its length.
        fs::remove_all(folder);
        state = makeState();
        if (entry.existsFirst) {
            // Same id and name as the incoming Recipe but one step fewer, so replacing it is
            // visible in the steps.
            Recipe older = incoming;
            older.pipeline.actions.pop_back();
            writeRecipe(older, "Incoming");
        }
        reload();
        const RecipeImportEvaluation evaluation = evaluated(exportedAsVersionZero(incoming, "incoming"));
        ASSERT_EQ(evaluation.opened.warnings.size(), 2u); // the unknown step, the migration

        QSignalSpy importing(state.get(), &RecipeState::isImportingChanged);
        // Whole seconds, matching the comparison further down; a start time in milliseconds could
        // lie after a creation date that was cut to the second.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        commit(evaluation, entry.resolution);
        // One change to true and one back to false.
        EXPECT_EQ(importing.count(), 2);
        EXPECT_FALSE(state->isImporting());
        EXPECT_FALSE(state->lastError());

        ASSERT_TRUE(state->loadedRecipe());
        const Recipe& loaded = *state->loadedRecipe();
        // Compares two truth values: where keepsID is false, an id that stayed the same fails as
        // well.
        EXPECT_EQ(loaded.id == incoming.id, entry.keepsID);
        EXPECT_EQ(loaded.name, incoming.name);
        EXPECT_EQ(loaded.summary, incoming.summary);
        EXPECT_EQ(loaded.pipeline, incoming.pipeline);
        if (entry.keepsID) {
            // Import as is and replace take over everything, the file's dates included.
            EXPECT_EQ(loaded, incoming);
        } else {
            // A copy is a new Recipe: both dates are set to the same moment, no earlier than the
            // start of the commit.
            EXPECT_EQ(loaded.createdAt, loaded.updatedAt);
            EXPECT_GE(loaded.createdAt.toSecsSinceEpoch(), before);
        }
        EXPECT_EQ(pipeline.pipeline(), incoming.pipeline);
        EXPECT_EQ(state->loadedCompatibilityWarnings(),
                  evaluation.opened.warnings); // the file's, not the copy's
        EXPECT_EQ(state->recentIDs().front(), loaded.id);
        EXPECT_EQ(defaults->stringValue(RecipeState::loadedRecipeIDKey), uuidText(loaded.id));
        // Counts the rows that are not built in. For the copy that is 2, the older Recipe and the
        // new one; for the replacement it stays 1.
        EXPECT_EQ(std::ranges::count(state->summaries(), false, &RecipeSummary::isBuiltIn),
                  static_cast<std::ptrdiff_t>(entry.recipesAfter));
        // The copy keeps the name "Incoming", so the same numbers must come out when counting by
        // name.
        EXPECT_EQ(std::ranges::count(state->summaries(), QStringLiteral("Incoming"), &RecipeSummary::name),
                  static_cast<std::ptrdiff_t>(entry.recipesAfter));
    }
}

// The file differs from the library's Recipe just in its summary and its older format, so the
// verdict is identical content. That makes it possible to tell from the summary and the warnings
// which of the two was loaded.
TEST_F(RecipeImportTest, UseExistingLoadsTheLibrarysCopyAndWritesNothing) {
    Recipe mine = sampleRecipe("Mine", 1);
    mine.pipeline.actions.push_back(sampleStep("{}", true, "com.example.future-step"));
    writeRecipe(mine, "Mine");
    reload();
    Recipe file = mine;
    file.summary = "Edited description";
    const RecipeImportEvaluation evaluation = evaluated(exportedAsVersionZero(file, "mine"));
    ASSERT_EQ(evaluation.conflict.kind, Kind::sameIDIdenticalContent);
    ASSERT_EQ(evaluation.opened.warnings.size(), 2u);
    const QByteArray before = fileBytes(folder / "Mine.quorvellerecipe");

    commit(evaluation, Resolution::useExisting);
    EXPECT_EQ(state->loadedRecipe(), mine); // the library's description, not the file's
    EXPECT_EQ(pipeline.pipeline(), mine.pipeline);
    ASSERT_EQ(state->loadedCompatibilityWarnings().size(), 1u); // found when the library's copy opened
    // The file's warnings are the unknown step and then the migration. The library's file is in
    // the current format, so the first alone remains.
    EXPECT_EQ(state->loadedCompatibilityWarnings()[0], evaluation.opened.warnings[0]);
    EXPECT_EQ(fileBytes(folder / "Mine.quorvellerecipe"), before);
    // The unchanged bytes don't rule out a second file, so the folder is listed too.
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"Mine.quorvellerecipe"});
    EXPECT_FALSE(state->isImporting());
}

// A built-in's id can be met by a file but not be overwritten. The refused replacement leaves
// nothing behind, and the same evaluation can then be committed again as a copy.
TEST_F(RecipeImportTest, ReplacingABuiltInFailsWhileACopyIsStored) {
    reload();
    Recipe pretender = sampleRecipe("Pretender");
    pretender.id = webImagesID;
    const RecipeImportEvaluation evaluation = evaluated(exported(pretender, "pretender"));
    ASSERT_EQ(evaluation.conflict.kind, Kind::sameIDDifferentContent);

    commit(evaluation, Resolution::replaceExisting);
    EXPECT_EQ(state->lastError(), "Built-in Recipes can't be changed. Duplicate one to edit it.");
    EXPECT_FALSE(state->loadedRecipe());
    EXPECT_TRUE(folderEntries(folder).empty());
    EXPECT_FALSE(state->isImporting());

    // A new id takes the Recipe out of the built-in's way, and the success clears the sentence
    // left by the refusal.
    commit(evaluation, Resolution::importAsCopy);
    ASSERT_TRUE(state->loadedRecipe());
    EXPECT_NE(state->loadedRecipe()->id, webImagesID);
    EXPECT_EQ(state->loadedRecipe()->name, "Pretender");
    EXPECT_FALSE(state->lastError());
}

// The verdict "no conflict" can be out of date by the time the user agrees. The commit has to
// notice the id that has turned up since, store nothing and ask for a new review in place of
// reporting an error.
TEST_F(RecipeImportTest, ImportAsIsNeverReplacesARecipeTheReviewDidNotKnow) {
    reload();
    Recipe incoming = sampleRecipe("Incoming");
    const RecipeImportEvaluation evaluation = evaluated(exported(incoming, "incoming"));
    ASSERT_EQ(evaluation.conflict.kind, Kind::none);

    // Meanwhile the library gains a Recipe with the same id (another window saved it, say).
    Recipe users = incoming;
    users.name = "The user's own";
    users.pipeline.actions.pop_back();
    // Saved through the library and not the state, whose listing thus doesn't know it yet. Waiting
    // for the result makes sure the file is there before the commit starts.
    ASSERT_TRUE(library.save(users).result());
    const fs::path usersFile = folder / "The user's own.quorvellerecipe";
    const QByteArray usersBytes = fileBytes(usersFile);

    std::vector<RecipeImportEvaluation> reviews;
    // The state is the context object as well, so the connection ends with it.
    QObject::connect(state.get(), &RecipeState::importReviewRequested, state.get(),
                     [&](const RecipeImportEvaluation& again) { reviews.push_back(again); });
    commit(evaluation, Resolution::importAsIs);
    EXPECT_EQ(fileBytes(usersFile), usersBytes);
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"The user's own.quorvellerecipe"});
    EXPECT_FALSE(state->loadedRecipe());
    EXPECT_TRUE(pipeline.pipeline().actions.empty());
    EXPECT_FALSE(state->isImporting());
    EXPECT_FALSE(state->lastError());
    ASSERT_EQ(reviews.size(), 1u);
    EXPECT_EQ(reviews[0].opened, evaluation.opened);
    // The opened file comes back as it was, but with a conflict worked out anew, naming the Recipe
    // found in the library.
    EXPECT_EQ(reviews[0].conflict, (RecipeImportConflict{Kind::sameIDDifferentContent, "The user's own"}));
}

// Storing and loading are two steps, and the second can be refused after the first has succeeded.
// The new Recipe is then in the library, while the loaded one keeps its steps and its own
// warnings.
TEST_F(RecipeImportTest, AStoredImportThatCannotBeLoadedLeavesTheLoadedRecipesWarnings) {
    Recipe odd = sampleRecipe("Odd", 1);
    odd.pipeline.actions.push_back(sampleStep("{}", true, "com.example.unknown"));
    writeRecipe(odd, "Odd");
    reload();
    load(odd.id);
    const auto oddWarnings = state->loadedCompatibilityWarnings();
    ASSERT_EQ(oddWarnings.size(), 1u);

    const Recipe incoming = sampleRecipe("Incoming");
    // The older format gives the incoming Recipe a migration warning, so its warnings would be
    // recognised if they replaced those of "Odd".
    const RecipeImportEvaluation evaluation = evaluated(exportedAsVersionZero(incoming, "incoming"));
    // A run starts while the library writes the file: the load that follows is refused.
    library.setWriteFunctionForTesting([this](int fd, const char* data, size_t size) {
        locked = true;
        return ::write(fd, data, size);
    });
    commit(evaluation, Resolution::importAsIs);
    EXPECT_EQ(std::ranges::count(state->summaries(), incoming.id, &RecipeSummary::id), 1);
    EXPECT_EQ(state->loadedRecipe(), odd);
    EXPECT_EQ(state->loadedCompatibilityWarnings(), oddWarnings);
    EXPECT_EQ(pipeline.pipeline(), odd.pipeline);
    EXPECT_FALSE(state->isImporting());
    EXPECT_FALSE(state->lastError());
}

// The file is evaluated before the lock sets in, so the refusal can come only from the commit.
TEST_F(RecipeImportTest, CommittingDuringARunStoresNothing) {
    reload();
    const RecipeImportEvaluation evaluation = evaluated(exported(sampleRecipe("Later"), "later"));
    locked = true;
    QSignalSpy importing(state.get(), &RecipeState::isImportingChanged);
    // One resolution that would write and one that would just load. No library Recipe matches this
    // file, yet useExisting gives the same sentence, so the lock is looked at first.
    for (Resolution resolution : {Resolution::importAsIs, Resolution::useExisting}) {
        // Without clearing, the second pass could succeed on the sentence left by the first.
        state->setLastError(std::nullopt);
        commit(evaluation, resolution);
        EXPECT_EQ(state->lastError(),
                  "Recipes can't be imported during a run. Open the file again when the run finishes.");
    }
    EXPECT_EQ(importing.count(), 0);
    EXPECT_TRUE(folderEntries(folder).empty());
    EXPECT_FALSE(state->loadedRecipe());
}

// Follows the order of the signals: isImporting must go up before the Recipe is loaded and come
// down after it, so that whoever reacts to its end finds the Recipe in place.
TEST_F(RecipeImportTest, AnImportIsUnderWayUntilItsRecipeIsLoaded) {
    reload();
    const RecipeImportEvaluation evaluation = evaluated(exported(sampleRecipe("Watched"), "watched"));
    std::vector<std::pair<bool, bool>> seen; // isImporting, a Recipe loaded
    QObject::connect(state.get(), &RecipeState::isImportingChanged, state.get(),
                     [&] { seen.emplace_back(state->isImporting(), state->loadedRecipe().has_value()); });
    // Started by hand and not through commit(), which would return too late to see the state in
    // between.
    bool done = false;
    state->commitImport(evaluation.opened, Resolution::importAsIs, [&] { done = true; });
    EXPECT_TRUE(state->isImporting()); // at once, before the library answers
    ASSERT_EVENTUALLY(done);
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
}

} // namespace
} // namespace quorvelle
