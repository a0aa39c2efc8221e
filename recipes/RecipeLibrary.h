#pragma once

#include "core/services/WorkThreads.h"
#include "recipes/OpenedRecipe.h"
#include "recipes/Recipe.h"
#include "recipes/RecipeFileReading.h"
#include "recipes/RecipeSummary.h"

#include <QFuture>
#include <QUuid>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace quorvelle {

struct RecipeLibraryError {
    enum class Kind { recipeNotFound, builtInIsReadOnly, writeFailed, libraryUnavailable };
    Kind kind = Kind::recipeNotFound;
    QString detail; // writeFailed, libraryUnavailable: the system's description

    friend bool operator==(const RecipeLibraryError&, const RecipeLibraryError&) = default;

    QString message() const;
};

// Anything a library operation can fail with: its own errors, a file that is not a readable Recipe,
// or a failed file-system call.
using RecipeLibraryFailure = std::variant<RecipeLibraryError, RecipeOpenError, FileSystemError>;

// The sentence for the user: the error's own message, or the system's description.
QString failureMessage(const RecipeLibraryFailure& failure);

// A file of the library folder that is not listed, and why.
struct CorruptRecipeFile {
    std::filesystem::path fileURL;
    QString reason;

    friend bool operator==(const CorruptRecipeFile&, const CorruptRecipeFile&) = default;
};

struct RecipeListing {
    std::vector<RecipeSummary> summaries;
    std::vector<CorruptRecipeFile> corruptFiles;

    friend bool operator==(const RecipeListing&, const RecipeListing&) = default;
};

// The user's Recipes, one file each in the library folder. Every operation runs on the library's own
// worker thread, one at a time in call order, never on the caller's thread; the returned future
// finishes when it is done (a caller on the GUI thread continues with QFuture::then and a context).
class RecipeLibrary {
public:
    // Writes bytes to a file descriptor like write(2); tests put a failing one in its place.
    using WriteFunction = std::function<ssize_t(int fd, const char* data, size_t size)>;

    // The given folder, else the default library folder.
    explicit RecipeLibrary(std::optional<std::filesystem::path> directory = std::nullopt);
    // Waits for the operations already asked for.
    ~RecipeLibrary();
    RecipeLibrary(const RecipeLibrary&) = delete;
    RecipeLibrary& operator=(const RecipeLibrary&) = delete;

    // GenericDataLocation + "/Quorvelle/Recipes".
    static std::filesystem::path defaultDirectory();
    const std::filesystem::path& directory() const { return m_directory; }

    // Lists the folder: readable Recipes as summaries, everything else with the Recipe extension as
    // damaged files with their reason, both in file-name order. Never fails.
    QFuture<RecipeListing> loadAll();
    // A built-in Recipe from memory; otherwise the file the last listing or a save recorded, read again.
    QFuture<std::expected<OpenedRecipe, RecipeLibraryFailure>> openRecipe(QUuid id);
    // Writes the Recipe atomically under a file name made from its name; returns the file written.
    QFuture<std::expected<std::filesystem::path, RecipeLibraryFailure>> save(Recipe recipe);
    // Writes the Recipe as `save` does, but only when the library holds no Recipe with its id (neither a
    // built-in nor a file of the last listing or a save since), decided on the worker so that every
    // operation asked for earlier counts; nothing, and no file written, when it holds one.
    QFuture<std::expected<std::optional<std::filesystem::path>, RecipeLibraryFailure>>
    saveIfNew(Recipe recipe);
    // Moves the Recipe's file to the Trash (removes it when that fails).
    QFuture<std::expected<void, RecipeLibraryFailure>> deleteRecipe(QUuid id);
    // Removes a damaged entry that lies directly in the library folder; anything else is left alone.
    QFuture<std::expected<void, RecipeLibraryFailure>> deleteCorruptFile(std::filesystem::path fileURL);

    // The file recorded for the id once the operations asked for earlier are done; none for a built-in
    // or an id the library does not know.
    QFuture<std::optional<std::filesystem::path>> recordedFileURL(QUuid id);

    // The file of every Recipe read by the last listing or written since (a copy).
    std::map<QUuid, std::filesystem::path> fileURLsByID() const;

    static RecipeSummary makeSummary(const OpenedRecipe& opened,
                                     std::optional<std::filesystem::path> fileURL);

    // True when the path, in normal form, names an entry directly inside the library folder (links
    // leading to the folder resolved). The folder itself, and any path that leaves it, is not inside.
    bool isInsideLibrary(const std::filesystem::path& path) const;

    // Call only while no operation is under way.
    void setWriteFunctionForTesting(WriteFunction write);

private:
    template <typename Result, typename Job> QFuture<Result> enqueue(Job job);

    RecipeListing loadAllNow();
    std::expected<OpenedRecipe, RecipeLibraryFailure> openRecipeNow(const QUuid& id);
    std::expected<std::filesystem::path, RecipeLibraryFailure> saveNow(const Recipe& recipe);
    std::expected<void, RecipeLibraryFailure> deleteRecipeNow(const QUuid& id);
    std::expected<void, RecipeLibraryFailure> deleteCorruptFileNow(const std::filesystem::path& fileURL);

    std::expected<void, RecipeLibraryError> ensureDirectory() const;
    std::expected<std::filesystem::path, FileSystemError> uniqueFileURL(const QString& sanitizedName) const;
    std::expected<void, FileSystemError> writeAtomically(const QByteArray& bytes,
                                                         const std::filesystem::path& target) const;
    void record(const QUuid& id, const std::filesystem::path& file);
    void forget(const QUuid& id);

    const std::filesystem::path m_directory;
    WriteFunction m_write;
    // Written only on the worker, under the mutex; the worker reads it freely, others take a copy.
    std::map<QUuid, std::filesystem::path> m_fileURLsByID;
    mutable std::mutex m_fileURLsMutex;
    WorkThreads m_worker{1}; // last, so it is stopped before the fields its jobs use go away
};

} // namespace quorvelle
