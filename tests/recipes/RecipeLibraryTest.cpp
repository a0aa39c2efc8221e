/*
 * Runs the Recipe library against real files: saving, listing, opening, deleting and clearing out
 * damaged entries. Each operation returns a future, and the work runs on another thread in the
 * order of the calls, so most tests wait for one result before they look at the disk. The library
 * keeps a map from Recipe id to file, filled by saves and listings, and several tests check that
 * this map and the folder still agree after a failure. A second library on the same folder is used
 * where the result must come from disk and not from that map.
 */
#include "recipes/RecipeLibrary.h"

#include "RecipeSamples.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using test::sampleRecipe;

// Blocks until the operation is done and returns a copy of its result. Copies of a QFuture share
// one state, so passing it by value is enough.
template <typename T> T wait(QFuture<T> future) {
    return future.result();
}

// A file that cannot be opened reads as empty, so comparing with bytes that are not empty also
// proves that the file exists.
QByteArray readAll(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held, and closes it at the end of the statement so the library sees all
// the bytes. It does not create folders: a test that writes into the library before any save must
// create the folder first.
void writeFile(const fs::path& path, const QByteArray& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.constData(), bytes.size());
}

// Directory order is unspecified, hence the sort. Dot files are included, so a hidden temporary
// left behind by a save would show up here.
std::vector<std::string> entryNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

// A failure holds one of several error types. std::get throws if it is not a RecipeLibraryError,
// so the wrong type of failure fails the test too.
RecipeLibraryError::Kind libraryErrorKind(const RecipeLibraryFailure& failure) {
    return std::get<RecipeLibraryError>(failure).kind;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own temporary folder
// and a library that knows no files. The folder member must stay above the library, because
// members are initialized in the order they are declared and the library is built from the path.
// The "Recipes" folder itself is not created here.
class RecipeLibraryTest : public ::testing::Test {
protected:
    fs::path folder = test::makeTempFolder() / "Recipes";
    RecipeLibrary library{folder};

    // Saves and waits. A failure is recorded with its message and an empty path is returned;
    // ASSERT cannot be used because it needs a function that returns void.
    fs::path save(const Recipe& recipe) {
        auto saved = wait(library.save(recipe));
        EXPECT_TRUE(saved) << (saved ? "" : failureMessage(saved.error()).toStdString());
        return saved.value_or(fs::path());
    }
};

// The expected path is built from the same environment variable that the library has to honour, so
// the test does not depend on where the data home lies.
TEST(RecipeLibraryLocation, DefaultFolderIsUnderTheDataHome) {
    const fs::path expected = fs::path(qgetenv("XDG_DATA_HOME").toStdString()) / "Quorvelle" / "Recipes";
    EXPECT_EQ(RecipeLibrary::defaultDirectory(), expected);
    EXPECT_EQ(RecipeLibrary().directory(), expected);
}

TEST_F(RecipeLibraryTest, SavedRecipesListAndOpenAgain) {
    Recipe recipe = sampleRecipe("Web Images");
    recipe.summary = "Small files";
    const fs::path file = save(recipe);
    EXPECT_EQ(file, folder / "Web Images.quorvellerecipe");
    EXPECT_EQ(readAll(file), encodeRecipeDocument(recipe));
    EXPECT_EQ(entryNames(folder),
              std::vector<std::string>{"Web Images.quorvellerecipe"}); // no temporary left

    // This instance has saved nothing itself, so its rows and its id map can only come from
    // reading the folder.
    RecipeLibrary reopened(folder);
    const RecipeListing listing = wait(reopened.loadAll());
    ASSERT_EQ(listing.summaries.size(), 1u);
    EXPECT_TRUE(listing.corruptFiles.empty());
    const RecipeSummary& row = listing.summaries[0];
    EXPECT_EQ(row.id, recipe.id);
    EXPECT_EQ(row.name, "Web Images");
    EXPECT_EQ(row.summary, "Small files");
    EXPECT_EQ(row.updatedAt, recipe.updatedAt);
    EXPECT_EQ(row.actionCount, 2);
    EXPECT_FALSE(row.isBuiltIn);
    EXPECT_EQ(row.fileURL, file);
    EXPECT_EQ(row.pipeline, recipe.pipeline);
    EXPECT_EQ(reopened.fileURLsByID(), (std::map<QUuid, fs::path>{{recipe.id, file}}));

    EXPECT_EQ(row.requiredToolNames, QStringList{"ImageMagick"});
    EXPECT_EQ(row.unknownActionCount, 0);

    // Without a description the row shows the steps' line.
    Recipe plain = sampleRecipe("Plain", 1);
    save(plain);
    // The save went through the other instance, so this one has to scan the folder again to see
    // it. "Plain" sorts before "Web Images" and becomes row 0.
    const RecipeListing both = wait(reopened.loadAll());
    ASSERT_EQ(both.summaries.size(), 2u);
    EXPECT_EQ(both.summaries[0].summary, stepSummaryLine(plain.pipeline));
    EXPECT_FALSE(both.summaries[0].summary->isEmpty());

    const auto opened = wait(reopened.openRecipe(recipe.id));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->recipe, recipe);
    EXPECT_TRUE(opened->warnings.empty());
}

// Follows one Recipe through a clash, an unchanged name and a rename. Names are compared without
// regard to letter case, and a taken name gets the next free number from 2 up.
TEST_F(RecipeLibraryTest, FileNamesFollowTheRecipeName) {
    const fs::path first = save(sampleRecipe("Web Images"));
    Recipe second = sampleRecipe("Web Images");
    EXPECT_EQ(save(second), folder / "Web Images 2.quorvellerecipe");
    EXPECT_EQ(first, folder / "Web Images.quorvellerecipe");

    // Saved again under its unchanged name, the Recipe keeps its numbered file.
    second.pipeline.actions.pop_back();
    EXPECT_EQ(save(second), folder / "Web Images 2.quorvellerecipe");

    // A new name moves the file; a dangling link on the wanted name counts as taken.
    fs::create_symlink(folder / "nowhere", folder / "Smaller.quorvellerecipe");
    // "Smaller" is held by the link, so the file becomes "Smaller 2". The old file must go and the
    // link must stay: it is not the library's to replace.
    second.name = "Smaller";
    EXPECT_EQ(save(second), folder / "Smaller 2.quorvellerecipe");
    EXPECT_FALSE(fs::exists(folder / "Web Images 2.quorvellerecipe"));
    EXPECT_TRUE(fs::is_symlink(folder / "Smaller.quorvellerecipe"));

    // A change of letter case only: its own file name counts as taken in lower case.
    Recipe lower = sampleRecipe("web");
    EXPECT_EQ(save(lower), folder / "web.quorvellerecipe");
    // The Recipe's own "web" file blocks "Web", so the renamed file takes number 2 rather than
    // changing case in place.
    lower.name = "Web";
    EXPECT_EQ(save(lower), folder / "Web 2.quorvellerecipe");
    EXPECT_FALSE(fs::exists(folder / "web.quorvellerecipe"));

    // The three Recipes are now in "Web Images", "Smaller 2" and "Web 2".
    const RecipeListing listing = wait(RecipeLibrary(folder).loadAll());
    EXPECT_EQ(listing.summaries.size(), 3u);
    ASSERT_EQ(listing.corruptFiles.size(), 1u); // the dangling link
}

// A file name starting with a dot would be hidden and skipped by the listing, so the Recipe would
// vanish after a restart. The leading dots and space are dropped from the file name.
TEST_F(RecipeLibraryTest, ARecipeWhoseNameStartsWithDotsIsListedAgain) {
    const Recipe recipe = sampleRecipe(". .profile");
    const fs::path file = save(recipe);
    EXPECT_EQ(file, folder / "profile.quorvellerecipe");
    const RecipeListing listing = wait(RecipeLibrary(folder).loadAll());
    ASSERT_EQ(listing.summaries.size(), 1u);
    EXPECT_EQ(listing.summaries.front().id, recipe.id);
}

// 200 characters of 3 or 4 bytes each stay far over the 255-byte limit even after the cut to 100
// characters, which leaves 300 or 400 bytes. The second save of each name also has to find room
// for its number.
TEST_F(RecipeLibraryTest, LongNamesInAnyScriptStillSave) {
    for (const QString& name :
         {QString(200, QChar(0x5B57)), QString::fromUtf8("\xF0\x9F\x8E\x89").repeated(200)}) {
        SCOPED_TRACE(name.left(1).toStdString());
        const fs::path first = save(sampleRecipe(name));
        const fs::path second = save(sampleRecipe(name));
        // The native path is made of bytes on this platform, so size() measures what the file
        // system limits.
        EXPECT_LE(first.filename().native().size(), 255u);
        EXPECT_LE(second.filename().native().size(), 255u);
        EXPECT_NE(first, second);
    }
    Recipe again = sampleRecipe(QString(200, QChar(0x6F22)));
    const fs::path file = save(again);
    // The name has not changed, but the stem on disk is shorter than the name. A comparison with
    // the full name would take this for a rename and move the file.
    again.summary = "changed";
    EXPECT_EQ(save(again), file); // its cut name is still its own
}

// Fills the folder with one entry for each way a file can be unfit. The letters at the front fix
// the order, since both the rows and the damaged files are expected in file name order whatever
// the order of writing: "a first" is written last and listed first.
TEST_F(RecipeLibraryTest, ListingSetsDamagedFilesApartWithTheirReason) {
    const Recipe good = sampleRecipe("Good");
    // A valid document outside the folder. The link to it below can then be rejected only for
    // being a link, not for its content.
    writeFile(folder.parent_path() / "outside.json", encodeRecipeDocument(sampleRecipe("Outside")));
    fs::create_directories(folder);
    writeFile(folder / "b good.quorvellerecipe", encodeRecipeDocument(good));
    // Holds the same id as "b good". The earlier file in name order keeps the id and the later one
    // is reported.
    writeFile(folder / "c same id.quorvellerecipe", encodeRecipeDocument(good));
    Recipe builtIn = sampleRecipe("Pretender");
    builtIn.id = QUuid::fromString(QStringLiteral("9DF9A0A4-32F5-4E44-9E41-000000000001"));
    writeFile(folder / "d built-in id.quorvellerecipe", encodeRecipeDocument(builtIn));
    writeFile(folder / "e not json.quorvellerecipe", "hello");
    fs::create_directory(folder / "f folder.quorvellerecipe");
    // Opening a FIFO for a plain read would hang the listing, so it has to be turned away without
    // waiting for a writer.
    ASSERT_EQ(::mkfifo((folder / "g fifo.quorvellerecipe").c_str(), 0600), 0);
    fs::create_symlink(folder.parent_path() / "outside.json", folder / "h link.quorvellerecipe");
    // The comma operator runs writeFile first, so the file exists when resize_file stretches it to
    // 2^40 bytes, 1 TiB.
    fs::resize_file((writeFile(folder / "i huge.quorvellerecipe", "{"), folder / "i huge.quorvellerecipe"),
                    1ull << 40); // sparse: only the first bytes past the limit are ever read
    writeFile(folder / "j newer.quorvellerecipe",
              "{\"format\":\"com.harvik.quorvelle.recipe\",\"schemaVersion\":9}");
    // The extension is matched by exact case, so this file appears in neither list. The same goes
    // for the hidden file and the text file below.
    writeFile(folder / "k upper.QUORVELLERECIPE", encodeRecipeDocument(sampleRecipe("Upper")));
    writeFile(folder / ".hidden.quorvellerecipe", encodeRecipeDocument(sampleRecipe("Hidden")));
    writeFile(folder / "notes.txt", "x");
    writeFile(folder / "a first.quorvellerecipe", encodeRecipeDocument(sampleRecipe("First")));

    const RecipeListing listing = wait(library.loadAll());
    ASSERT_EQ(listing.summaries.size(), 2u);
    EXPECT_EQ(listing.summaries[0].name, "First");
    EXPECT_EQ(listing.summaries[1].fileURL, folder / "b good.quorvellerecipe");

    const QString identity = "Another Recipe file already uses this identity.";
    const QString unreadable = "The file could not be read.";
    const std::vector<CorruptRecipeFile> expected{
        {folder / "c same id.quorvellerecipe", identity},
        {folder / "d built-in id.quorvellerecipe", identity},
        {folder / "e not json.quorvellerecipe", "This is not a Quorvelle Recipe."},
        {folder / "f folder.quorvellerecipe", unreadable},
        {folder / "g fifo.quorvellerecipe", unreadable},
        {folder / "h link.quorvellerecipe", "Links are not allowed in the Recipe library."},
        {folder / "i huge.quorvellerecipe", "The file is too large to be a Quorvelle Recipe."},
        {folder / "j newer.quorvellerecipe",
         "This Recipe was created by a newer version of Quorvelle and cannot be edited safely."},
    };
    EXPECT_EQ(listing.corruptFiles, expected);
    // Only the two listed Recipes enter the id map. A damaged file must not be reachable by id.
    EXPECT_EQ(library.fileURLsByID().size(), 2u);
    EXPECT_EQ(library.fileURLsByID().at(good.id),
              folder / "b good.quorvellerecipe"); // the first file keeps it
}

// Version 0 differs here in one key: a step's data is called "parameters". Reading converts it in
// memory, and the file must keep its bytes, its time stamp and its place as the only entry.
TEST_F(RecipeLibraryTest, OpeningAVersionZeroFileLeavesItUntouched) {
    Recipe recipe = sampleRecipe("Old");
    QJsonObject document = test::documentJson(recipe, 0);
    QJsonObject body = document["recipe"].toObject();
    QJsonObject pipeline = body["pipeline"].toObject();
    QJsonArray actions = pipeline["actions"].toArray();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QJsonObject step = actions[i].toObject();
        // take() removes the old key and returns its value, so the step ends up with the new key
        // alone. The right side of the assignment is evaluated first, before the new key is looked
        // up.
        step["parameters"] = step.take("parameterData");
        actions[i] = step;
    }
    // QJson objects and arrays are values, so the edited copies have to be put back level by
    // level: steps, pipeline, body, document.
    pipeline["actions"] = actions;
    body["pipeline"] = pipeline;
    document["recipe"] = body;
    fs::create_directories(folder);
    const fs::path file = folder / "Old.quorvellerecipe";
    const QByteArray bytes = QJsonDocument(document).toJson();
    writeFile(file, bytes);
    // Equal bytes alone would not reveal a file rewritten with the same content; the modification
    // time does.
    const auto modified = fs::last_write_time(file);

    const RecipeListing listing = wait(library.loadAll());
    ASSERT_EQ(listing.summaries.size(), 1u);
    const auto opened = wait(library.openRecipe(recipe.id));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->recipe, recipe);
    EXPECT_EQ(opened->migratedFromVersion, 0);
    EXPECT_EQ(readAll(file), bytes);
    EXPECT_EQ(fs::last_write_time(file), modified);
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{"Old.quorvellerecipe"});
}

TEST_F(RecipeLibraryTest, FailedWriteKeepsTheOldFileAndItsBytes) {
    Recipe recipe = sampleRecipe("Keep Me");
    const fs::path file = save(recipe);
    const QByteArray before = readAll(file);

    // Writes half of what it is given, then reports a full disk.
    std::atomic<int> calls = 0;
    // The first call is a legal short write, so the library has to call again for the rest and
    // then meets the error. The counter is atomic because the calls come from the library's
    // thread, and it is captured by reference, so it must outlive every save that uses this
    // function.
    library.setWriteFunctionForTesting([&calls](int fd, const char* data, size_t size) -> ssize_t {
        if (calls++ == 0)
            return ::write(fd, data, size / 2);
        errno = ENOSPC;
        return -1;
    });
    recipe.pipeline.actions.pop_back();
    const auto sameName = wait(library.save(recipe));
    ASSERT_FALSE(sameName);
    EXPECT_EQ(libraryErrorKind(sameName.error()), RecipeLibraryError::Kind::writeFailed);
    EXPECT_EQ(failureMessage(sameName.error()), "The Recipe could not be saved. No space left on device");
    EXPECT_EQ(readAll(file), before);
    // The half-written temporary must be gone as well.
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{"Keep Me.quorvellerecipe"});

    // A renaming save that fails puts the file back under its old name.
    calls = 0;
    // With the counter back at zero, this save also fails halfway, now with a new file name
    // involved.
    recipe.name = "New Name";
    ASSERT_FALSE(wait(library.save(recipe)));
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{"Keep Me.quorvellerecipe"});
    // The id map must also still point to the old file, or later operations would look for one
    // that does not exist.
    EXPECT_EQ(library.fileURLsByID().at(recipe.id), file);

    library.setWriteFunctionForTesting(
        [](int fd, const char* data, size_t size) { return ::write(fd, data, size); });
    // The same renaming save works once writing does, so the failures left nothing behind that
    // blocks it.
    EXPECT_EQ(save(recipe), folder / "New Name.quorvellerecipe");
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{"New Name.quorvellerecipe"});
}

TEST_F(RecipeLibraryTest, SaveIfNewNeverReplacesARecipeTheLibraryHolds) {
    Recipe recipe = sampleRecipe("Mine");
    const fs::path file = save(recipe);
    const QByteArray before = readAll(file);

    // Same id but different name and steps, so any overwrite or second file would show in the
    // checks below.
    Recipe incoming = recipe;
    incoming.name = "Incoming";
    incoming.pipeline.actions.pop_back();
    Recipe builtIn = sampleRecipe("Pretender");
    builtIn.id = QUuid::fromString(QStringLiteral("9DF9A0A4-32F5-4E44-9E41-000000000001"));
    for (const Recipe& held : {incoming, builtIn}) {
        SCOPED_TRACE(held.name.toStdString());
        const auto refused = wait(library.saveIfNew(held));
        // The result has two layers: the outer one holds an error, the inner one is empty when the
        // id is already held. Refusing is therefore a success without a path, also for a built-in
        // id, where a plain save reports an error.
        ASSERT_TRUE(refused);
        EXPECT_FALSE(*refused);
    }
    EXPECT_EQ(readAll(file), before);
    EXPECT_EQ(entryNames(folder), std::vector<std::string>{"Mine.quorvellerecipe"});

    // A save asked for just before counts: the check runs on the worker, in call order.
    const Recipe fresh = sampleRecipe("Fresh");
    const auto first = library.save(fresh);
    // Called without waiting for the save. If the check ran at once on this thread, the id would
    // still look new and the Recipe would be saved twice.
    const auto second = library.saveIfNew(fresh);
    EXPECT_EQ(wait(first).value_or(fs::path()), folder / "Fresh.quorvellerecipe");
    EXPECT_EQ(wait(second).value_or(fs::path("error")), std::nullopt);

    const Recipe other = sampleRecipe("Other");
    EXPECT_EQ(wait(library.saveIfNew(other)).value_or(std::nullopt), folder / "Other.quorvellerecipe");
    EXPECT_EQ(wait(library.recordedFileURL(other.id)), folder / "Other.quorvellerecipe");
    EXPECT_EQ(wait(library.recordedFileURL(builtIn.id)), std::nullopt);
    EXPECT_EQ(wait(library.recordedFileURL(QUuid::createUuid())), std::nullopt);
}

TEST_F(RecipeLibraryTest, DeleteMovesToTheTrashAndForgetsTheId) {
    const Recipe recipe = sampleRecipe("Bin Me");
    const fs::path file = save(recipe);
    const QByteArray bytes = readAll(file);
    ASSERT_TRUE(wait(library.deleteRecipe(recipe.id)));
    EXPECT_FALSE(fs::exists(file));
    // The trash under the data home keeps its files in "Trash/files". The plain name is expected,
    // so no other file of that name may be there already.
    const fs::path trashed =
        fs::path(qgetenv("XDG_DATA_HOME").toStdString()) / "Trash" / "files" / "Bin Me.quorvellerecipe";
    EXPECT_EQ(readAll(trashed), bytes);
    EXPECT_FALSE(library.fileURLsByID().contains(recipe.id));

    // The first delete removed the id from the map, so a second one finds nothing rather than
    // failing on the missing file.
    const auto again = wait(library.deleteRecipe(recipe.id));
    ASSERT_FALSE(again);
    EXPECT_EQ(failureMessage(again.error()), "The Recipe could not be found in the library.");
    EXPECT_EQ(libraryErrorKind(wait(library.openRecipe(QUuid::createUuid())).error()),
              RecipeLibraryError::Kind::recipeNotFound);
}

// The id alone decides: a Recipe with other content but a built-in id is refused. Opening works
// although nothing has been saved or listed, because no file is involved.
TEST_F(RecipeLibraryTest, BuiltInRecipesAreReadOnlyAndOpenFromMemory) {
    const QUuid builtIn = QUuid::fromString(QStringLiteral("9DF9A0A4-32F5-4E44-9E41-000000000001"));
    Recipe recipe = sampleRecipe("Mine now");
    recipe.id = builtIn;
    const auto saved = wait(library.save(recipe));
    ASSERT_FALSE(saved);
    EXPECT_EQ(failureMessage(saved.error()), "Built-in Recipes can't be changed. Duplicate one to edit it.");
    EXPECT_EQ(libraryErrorKind(wait(library.deleteRecipe(builtIn)).error()),
              RecipeLibraryError::Kind::builtInIsReadOnly);
    const auto opened = wait(library.openRecipe(builtIn));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->recipe.id, builtIn);
    EXPECT_TRUE(opened->warnings.empty());
    EXPECT_FALSE(fs::exists(folder / "Mine now.quorvellerecipe"));
}

TEST_F(RecipeLibraryTest, RemovingDamagedEntriesStaysInsideTheFolderAndNeverFollowsLinks) {
    fs::create_directories(folder);
    const fs::path outside = folder.parent_path() / "precious.txt";
    writeFile(outside, "keep");
    const fs::path link = folder / "link.quorvellerecipe";
    fs::create_symlink(outside, link);
    writeFile(folder / "bad.quorvellerecipe", "junk");

    // Paths that are not directly inside the folder are left alone.
    for (const fs::path& elsewhere : {outside, folder, folder / ".", folder / "sub" / "..",
                                      folder / ".." / "precious.txt", fs::path("bad.quorvellerecipe")}) {
        EXPECT_TRUE(wait(library.deleteCorruptFile(elsewhere))) << elsewhere;
    }
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(readAll(outside), "keep");

    // The entry is judged by where the link itself lies, not by its target, which is outside the
    // folder. Otherwise a damaged link could not be removed.
    ASSERT_TRUE(wait(library.deleteCorruptFile(link)));
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(readAll(outside), "keep"); // only the link went
    // The folder "x" does not exist, so the path has to be simplified as text, to
    // "bad.quorvellerecipe" directly inside the library. Asking the file system to resolve it
    // would fail.
    ASSERT_TRUE(wait(library.deleteCorruptFile(folder / "x" / ".." / "bad.quorvellerecipe")));
    EXPECT_TRUE(entryNames(folder).empty());
}

// Only entries within the library may not be links; the library folder itself may be one.
TEST_F(RecipeLibraryTest, LinksLeadingToTheFolderAreFine) {
    const fs::path real = folder.parent_path() / "real";
    fs::create_directories(real);
    fs::create_directory_symlink(real, folder);
    const Recipe recipe = sampleRecipe("Through a link");
    save(recipe);
    const RecipeListing listing = wait(library.loadAll());
    ASSERT_EQ(listing.summaries.size(), 1u);
    EXPECT_TRUE(listing.corruptFiles.empty());
    // The path is given through the real folder while the library was built with the link, so the
    // check has to see both as one place. The file itself need not exist.
    EXPECT_TRUE(library.isInsideLibrary(real / "anything.quorvellerecipe"));
}

TEST_F(RecipeLibraryTest, AFileSwappedForALinkAfterListingIsNotFollowed) {
    const Recipe recipe = sampleRecipe("Swapped");
    const fs::path file = save(recipe);
    ASSERT_EQ(wait(library.loadAll()).summaries.size(), 1u);
    const fs::path elsewhere = folder.parent_path() / "elsewhere.quorvellerecipe";
    // The Recipe is moved away and linked back, so its bytes are still valid and reachable. Just
    // the kind of entry has changed since the listing recorded the path, which means the check has
    // to be repeated on opening.
    fs::rename(file, elsewhere);
    fs::create_symlink(elsewhere, file);
    const auto opened = wait(library.openRecipe(recipe.id));
    ASSERT_FALSE(opened);
    // The failure comes from reading the file, not from the library's own rules, so it is the
    // other error type.
    EXPECT_TRUE(std::holds_alternative<FileSystemError>(opened.error()));
}

TEST_F(RecipeLibraryTest, UnavailableFolderGivesEmptyListsAndASaveError) {
    writeFile(folder.parent_path() / "file", "x");
    // The parent is a regular file, so the folder can be neither found nor created. Listing treats
    // that as an empty library, while a save has to say why it failed.
    RecipeLibrary blocked(folder.parent_path() / "file" / "Recipes");
    const RecipeListing listing = wait(blocked.loadAll());
    EXPECT_TRUE(listing.summaries.empty() && listing.corruptFiles.empty());
    const auto saved = wait(blocked.save(sampleRecipe()));
    ASSERT_FALSE(saved);
    EXPECT_EQ(libraryErrorKind(saved.error()), RecipeLibraryError::Kind::libraryUnavailable);
    EXPECT_TRUE(failureMessage(saved.error()).startsWith("The Recipe library folder is not available. "));
}

TEST_F(RecipeLibraryTest, OperationsRunInCallOrderOffTheCallingThread) {
    // Set on the library's thread and read here, hence atomic. The write function refers to it, so
    // every save is waited for before the test ends.
    std::atomic<QThread*> writer = nullptr;
    library.setWriteFunctionForTesting([&writer](int fd, const char* data, size_t size) {
        writer = QThread::currentThread();
        return ::write(fd, data, size);
    });
    std::vector<Recipe> recipes;
    std::vector<QFuture<std::expected<fs::path, RecipeLibraryFailure>>> saves;
    // Queues 20 saves without waiting for any of them. Run out of order, the delete could miss its
    // Recipe or the listing could miss some files; in order, 20 saves less one delete leave 19
    // rows.
    for (int i = 0; i < 20; ++i) {
        recipes.push_back(sampleRecipe(QStringLiteral("R%1").arg(i)));
        saves.push_back(library.save(recipes.back()));
    }
    const auto deleted = library.deleteRecipe(recipes[3].id); // asked before the listing, so done before it
    const RecipeListing listing = wait(library.loadAll());
    EXPECT_EQ(listing.summaries.size(), 19u);
    EXPECT_TRUE(wait(deleted));
    // The save of the deleted Recipe also succeeded, since it ran before the delete.
    for (auto& save : saves) {
        SCOPED_TRACE(testing::Message() << "save " << (&save - saves.data()));
        EXPECT_TRUE(wait(save));
    }
    EXPECT_NE(writer.load(), nullptr);
    EXPECT_NE(writer.load(), QThread::currentThread());
}

} // namespace
} // namespace quorvelle
