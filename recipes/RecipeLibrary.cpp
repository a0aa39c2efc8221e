/*
 * Keeps Recipes as files in one folder and maps each known id to its file. The calls that return a
 * future queue a job on a single worker, so jobs never overlap and each sees what earlier ones
 * did. Loading rebuilds the map from the folder; opening, saving and deleting then find files
 * through it, so an id that no load or save has recorded counts as unknown. Built-in Recipes are
 * answered from memory and refused for writing. Saves write a temporary file and rename it over
 * the target, so a failed write leaves the old file whole.
 */
#include "recipes/RecipeLibrary.h"

#include "core/services/AppLog.h"
#include "core/text/JsonValues.h"
#include "core/text/PathNames.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/RecipeFileName.h"

#include <QFile>
#include <QPromise>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

// Goes through the encoding Qt uses for file names, so the path holds the bytes the file system
// expects.
fs::path pathOf(const QString& text) {
    return fs::path(QFile::encodeName(text).toStdString());
}

// The kernel checks and renames in one step: when something already exists at the new path the
// call fails and both entries stay as they were. A plain rename would overwrite it.
bool moveWithoutReplacing(const fs::path& from, const fs::path& to) {
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Removes one entry without following a link: a link is only unlinked (it holds no data), anything
// else goes to the Trash or, when that fails, is removed (a folder only when empty).
std::expected<void, FileSystemError> removeEntry(const fs::path& path) {
    // lstat describes the link itself, so a link is recognised even when its target is gone.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return std::unexpected(FileSystemError::fromErrno(errno));
    if (!S_ISLNK(info.st_mode) &&
        QFile::moveToTrash(QFile::decodeName(QByteArray::fromStdString(path.native()))))
        return {};
    std::error_code error;
    // fs::remove returns false without an error when nothing was there, for example when the file
    // vanished after the lstat. ENOENT stands in for that case, so the caller still gets a real
    // reason.
    if (!fs::remove(path, error))
        return std::unexpected(FileSystemError::fromErrno(error ? error.value() : ENOENT));
    return {};
}

const QString& linkReason() {
    static const QString reason = QStringLiteral("Links are not allowed in the Recipe library.");
    return reason;
}

} // namespace

QString RecipeLibraryError::message() const {
    switch (kind) {
    case Kind::recipeNotFound:
        return QStringLiteral("The Recipe could not be found in the library.");
    case Kind::builtInIsReadOnly:
        return QStringLiteral("Built-in Recipes can't be changed. Duplicate one to edit it.");
    case Kind::writeFailed:
        return QStringLiteral("The Recipe could not be saved. ") + detail;
    case Kind::libraryUnavailable:
        return QStringLiteral("The Recipe library folder is not available. ") + detail;
    }
    return {};
}

QString failureMessage(const RecipeLibraryFailure& failure) {
    // A FileSystemError carries the system's sentence as plain data, while the other alternatives
    // build theirs in message(). A new alternative in the variant needs a message() too, or this
    // stops compiling.
    return std::visit(
        [](const auto& error) -> QString {
            if constexpr (std::is_same_v<std::decay_t<decltype(error)>, FileSystemError>)
                return error.description;
            else
                return error.message();
        },
        failure);
}

// Without a directory the default one is used; nothing is created until a job needs the folder.
// Writing goes through m_write so that a test can put in a function that fails or writes only part
// of the data.
RecipeLibrary::RecipeLibrary(std::optional<fs::path> directory)
    : m_directory(directory ? std::move(*directory) : defaultDirectory())
    , m_write([](int fd, const char* data, size_t size) { return ::write(fd, data, size); }) {}

RecipeLibrary::~RecipeLibrary() {
    // A job that never started is dropped; its future ends without a result.
    m_worker.dropWaitingAndWait();
}

fs::path RecipeLibrary::defaultDirectory() {
    return pathOf(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) / "Quorvelle" /
           "Recipes";
}

template <typename Result, typename Job> QFuture<Result> RecipeLibrary::enqueue(Job job) {
    // The promise is shared with the queued job, because it has to live on after this function has
    // returned.
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    // One thread: the jobs run one at a time, first come first served (on the calling thread when no
    // thread can be had).
    m_worker.start([promise, job = std::move(job)]() mutable {
        promise->addResult(job());
        promise->finish();
    });
    return future;
}

QFuture<RecipeListing> RecipeLibrary::loadAll() {
    return enqueue<RecipeListing>([this] { return loadAllNow(); });
}

QFuture<std::expected<OpenedRecipe, RecipeLibraryFailure>> RecipeLibrary::openRecipe(QUuid id) {
    return enqueue<std::expected<OpenedRecipe, RecipeLibraryFailure>>(
        [this, id] { return openRecipeNow(id); });
}

QFuture<std::expected<fs::path, RecipeLibraryFailure>> RecipeLibrary::save(Recipe recipe) {
    return enqueue<std::expected<fs::path, RecipeLibraryFailure>>(
        [this, recipe = std::move(recipe)] { return saveNow(recipe); });
}

QFuture<std::expected<std::optional<fs::path>, RecipeLibraryFailure>>
RecipeLibrary::saveIfNew(Recipe recipe) {
    // The check and the save are one job, so no other save can slip in between them. An empty
    // optional is a success that wrote nothing: the id is built in or already recorded.
    return enqueue<std::expected<std::optional<fs::path>, RecipeLibraryFailure>>(
        [this, recipe = std::move(recipe)]() -> std::expected<std::optional<fs::path>, RecipeLibraryFailure> {
            if (BuiltInRecipes::isBuiltIn(recipe.id) || m_fileURLsByID.contains(recipe.id))
                return std::nullopt;
            auto saved = saveNow(recipe);
            if (!saved)
                return std::unexpected(std::move(saved.error()));
            return std::move(*saved);
        });
}

QFuture<std::optional<fs::path>> RecipeLibrary::recordedFileURL(QUuid id) {
    // Asked through the queue, so the answer includes the saves and deletions that were queued
    // before it.
    return enqueue<std::optional<fs::path>>([this, id]() -> std::optional<fs::path> {
        const auto found = m_fileURLsByID.find(id);
        return found == m_fileURLsByID.end() ? std::nullopt : std::optional(found->second);
    });
}

QFuture<std::expected<void, RecipeLibraryFailure>> RecipeLibrary::deleteRecipe(QUuid id) {
    return enqueue<std::expected<void, RecipeLibraryFailure>>([this, id] { return deleteRecipeNow(id); });
}

QFuture<std::expected<void, RecipeLibraryFailure>> RecipeLibrary::deleteCorruptFile(fs::path fileURL) {
    return enqueue<std::expected<void, RecipeLibraryFailure>>(
        [this, fileURL = std::move(fileURL)] { return deleteCorruptFileNow(fileURL); });
}

std::map<QUuid, fs::path> RecipeLibrary::fileURLsByID() const {
    // Gives a copy, since the worker may change the map right after the lock is released. Jobs
    // read the map without the lock because only jobs change it and they run one at a time;
    // changes take the lock on account of readers here.
    const std::lock_guard lock(m_fileURLsMutex);
    return m_fileURLsByID;
}

void RecipeLibrary::setWriteFunctionForTesting(WriteFunction write) {
    m_write = std::move(write);
}

void RecipeLibrary::record(const QUuid& id, const fs::path& file) {
    const std::lock_guard lock(m_fileURLsMutex);
    m_fileURLsByID[id] = file;
}

void RecipeLibrary::forget(const QUuid& id) {
    const std::lock_guard lock(m_fileURLsMutex);
    m_fileURLsByID.erase(id);
}

RecipeSummary RecipeLibrary::makeSummary(const OpenedRecipe& opened, std::optional<fs::path> fileURL) {
    const Recipe& recipe = opened.recipe;
    std::optional<QString> summary = recipe.summary;
    // Only a missing description is replaced by a line made from the steps. An empty one is the
    // user's own and stays empty, and a pipeline that gives no line leaves the summary unset.
    if (!summary) {
        const QString line = stepSummaryLine(recipe.pipeline);
        if (!line.isEmpty())
            summary = line;
    }
    return RecipeSummary{recipe.id,
                         recipe.name,
                         std::move(summary),
                         recipe.updatedAt,
                         static_cast<qsizetype>(recipe.pipeline.actions.size()),
                         false,
                         static_cast<qsizetype>(opened.unknownActionIDs.size()),
                         static_cast<qsizetype>(opened.invalidActionInstanceIDs.size()),
                         sortedRequiredToolNames(recipe.pipeline),
                         std::move(fileURL),
                         recipe.pipeline};
}

std::expected<void, RecipeLibraryError> RecipeLibrary::ensureDirectory() const {
    // A folder that already exists is no error, so this can run before each load and save, and
    // brings the folder back if it was removed in the meantime.
    std::error_code error;
    fs::create_directories(m_directory, error);
    if (error)
        return std::unexpected(RecipeLibraryError{RecipeLibraryError::Kind::libraryUnavailable,
                                                  QString::fromStdString(error.message())});
    return {};
}

// Accepts direct children of the library folder only. For a library at /d/Recipes,
// "/d/Recipes/sub/../a" is normalised to "/d/Recipes/a" and passes, while "/d/Recipes/sub/a" has
// another parent and fails. The last component is not resolved, so a link lying in the folder
// passes and has to be caught separately.
bool RecipeLibrary::isInsideLibrary(const fs::path& path) const {
    if (!path.is_absolute())
        return false;
    const fs::path normal = path.lexically_normal();
    const fs::path name = normal.filename();
    if (name.empty() || name == "." || name == "..")
        return false;
    std::error_code parentError;
    std::error_code libraryError;
    // Both folders are resolved through links before they are compared, so a library reached by a
    // linked path still matches. When either cannot be resolved the answer is no.
    const fs::path parent = fs::canonical(normal.parent_path(), parentError);
    const fs::path library = fs::canonical(m_directory, libraryError);
    return !parentError && !libraryError && parent == library;
}

RecipeListing RecipeLibrary::loadAllNow() {
    const auto interval = AppSignposts::recipeLibrary().interval("LoadAll");
    // An unavailable folder gives an empty listing and leaves the map as it was, since it is
    // cleared only after this check.
    if (auto ready = ensureDirectory(); !ready) {
        qCCritical(AppLog::app, "Recipe library unavailable: %s", qUtf8Printable(ready.error().detail));
        return {};
    }
    {
        const std::lock_guard lock(m_fileURLsMutex);
        m_fileURLsByID.clear();
    }

    struct Entry {
        fs::path path;
        bool isLink = false;
    };
    std::vector<Entry> entries;
    std::error_code listError;
    for (fs::directory_iterator it(m_directory, listError), end; !listError && it != end;
         it.increment(listError)) {
        // Hidden names are skipped, which also keeps the temporary files of writeAtomically out of
        // the listing when one was left behind.
        if (it->path().filename().native().starts_with('.'))
            continue;
        std::error_code linkError;
        const bool isLink = it->is_symlink(linkError);
        entries.push_back({it->path(), isLink && !linkError});
    }
    // A folder read only halfway gives no rows at all rather than a list that looks complete.
    if (listError)
        entries.clear();
    // Directory order is arbitrary. Sorting by the bytes of the name makes the outcome repeatable:
    // when "A" and "B" hold the same id, "A" is listed and "B" is set apart on each load.
    std::ranges::sort(entries, {}, [](const Entry& entry) { return entry.path.filename().native(); });

    RecipeListing listing;
    const fs::path extension = "." + QString::fromUtf16(recipeFileExtension).toStdString();
    for (const Entry& entry : entries) {
        if (entry.path.extension() != extension)
            continue;
        // A damaged file becomes a row with a reason instead of ending the load, so one bad file
        // does not hide the others.
        const auto damaged = [&](QString reason) {
            listing.corruptFiles.push_back({entry.path, std::move(reason)});
        };
        if (entry.isLink || !isInsideLibrary(entry.path)) {
            damaged(linkReason());
            continue;
        }
        // Links are refused again at the read, because the entry may have been replaced by one
        // since the folder was listed.
        const auto bytes = readRecipeFileBytes(entry.path, LinkHandling::refuse);
        if (!bytes) {
            damaged(unreadableRecipeFileReason());
            continue;
        }
        auto opened = openRecipeDocument(*bytes);
        if (!opened) {
            damaged(opened.error().message());
            continue;
        }
        const QUuid id = opened->recipe.id;
        // A built-in's id would give two rows one identity; the file is set apart so it can be removed.
        const bool taken = BuiltInRecipes::isBuiltIn(id) || m_fileURLsByID.contains(id);
        if (taken) {
            damaged(QStringLiteral("Another Recipe file already uses this identity."));
            continue;
        }
        // Recorded before the next file is looked at, since the identity check above relies on the
        // map holding the files accepted so far.
        record(id, entry.path);
        listing.summaries.push_back(makeSummary(*opened, entry.path));
    }
    return listing;
}

std::expected<OpenedRecipe, RecipeLibraryFailure> RecipeLibrary::openRecipeNow(const QUuid& id) {
    // Built-ins come first and need no file. They have nothing to report, so the migration,
    // unknown step, invalid step and warning fields stay empty.
    if (const auto builtIn = BuiltInRecipes::recipe(id))
        return OpenedRecipe{*builtIn, std::nullopt, {}, {}, {}};
    const auto found = m_fileURLsByID.find(id);
    if (found == m_fileURLsByID.end())
        return std::unexpected(RecipeLibraryError{RecipeLibraryError::Kind::recipeNotFound, {}});
    // The file is read afresh, so changes made since the last load are seen. A failure leaves the
    // id recorded, and a later try can succeed.
    const auto bytes = readRecipeFileBytes(found->second, LinkHandling::refuse);
    if (!bytes)
        return std::unexpected(bytes.error());
    auto opened = openRecipeDocument(*bytes);
    if (!opened)
        return std::unexpected(opened.error());
    return std::move(*opened);
}

// Finds the first free name by counting up: with "Web Images" and "Web Images 2" in use, the third
// round gives "Web Images 3". The name is only found, not reserved, so a file could still appear
// there before the caller uses it.
std::expected<fs::path, FileSystemError> RecipeLibrary::uniqueFileURL(const QString& sanitizedName) const {
    QSet<QString> taken;
    // Recorded names are compared in lower case, so "web images" is not placed beside a recorded
    // "Web Images" even where the file system would allow both.
    for (const auto& [id, file] : m_fileURLsByID)
        taken.insert(keyText(file.filename()).toLower());
    for (qint64 number = 1;; ++number) {
        const QString name = recipeFileName(sanitizedName, number);
        if (taken.contains(name.toLower()))
            continue;
        const fs::path candidate = m_directory / pathOf(name);
        struct stat info {};
        // lstat, so a dangling link counts as taken; any failure but "not there" ends the search.
        if (::lstat(candidate.c_str(), &info) == 0)
            continue;
        if (errno != ENOENT)
            return std::unexpected(FileSystemError::fromErrno(errno));
        return candidate;
    }
}

std::expected<void, FileSystemError> RecipeLibrary::writeAtomically(const QByteArray& bytes,
                                                                    const fs::path& target) const {
    // The temporary file lies in the library folder itself because rename cannot move a file to
    // another file system.
    const fs::path temporary =
        m_directory / (".quorvelle-tmp-" + uuidText(QUuid::createUuid()).toStdString());
    // O_EXCL makes the open fail if the name exists, so no other file is ever truncated or written
    // through.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0)
        return std::unexpected(FileSystemError::fromErrno(errno));
    // The error code is passed by value, so close and unlink cannot overwrite it through errno.
    // `open` tells whether the descriptor still has to be closed.
    const auto fail = [&](int code, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temporary.c_str());
        return std::unexpected(FileSystemError::fromErrno(code));
    };
    // A write may take only part of the data. Of 1000 bytes the first call may store 600; the next
    // then starts at offset 600 with 400 left.
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            m_write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno and would repeat forever, so it is reported as an I/O
        // error.
        if (count <= 0)
            return fail(count < 0 ? errno : EIO, true);
        written += count;
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (::fsync(fd) != 0)
        return fail(errno, true);
    // Closing can report a late write error, so it is checked while the old file is still in
    // place. On Linux the descriptor is gone even then and must not be closed twice.
    if (::close(fd) != 0)
        return fail(errno, false);
    // rename(2) replaces an existing target in one step, or simply moves the file into place.
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return fail(errno, false);
    // Syncing the folder makes the rename itself last through a crash. Its result is ignored, as
    // the new file is already in place.
    if (const int folder = ::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

// Saves under the recorded file or, for an unknown id, under a new name. The map is changed only
// after the write succeeded, so it never points to a file that a failed save did not produce.
std::expected<fs::path, RecipeLibraryFailure> RecipeLibrary::saveNow(const Recipe& recipe) {
    using Kind = RecipeLibraryError::Kind;
    if (BuiltInRecipes::isBuiltIn(recipe.id))
        return std::unexpected(RecipeLibraryError{Kind::builtInIsReadOnly, {}});
    if (auto ready = ensureDirectory(); !ready)
        return std::unexpected(ready.error());
    const QByteArray bytes = encodeRecipeDocument(recipe);
    const QString wanted = sanitizeRecipeName(recipe.name);
    const auto writeFailed = [](const FileSystemError& error) {
        return std::unexpected(RecipeLibraryError{Kind::writeFailed, error.description});
    };

    const auto found = m_fileURLsByID.find(recipe.id);
    if (found == m_fileURLsByID.end()) {
        const auto target = uniqueFileURL(wanted);
        if (!target)
            return writeFailed(target.error());
        if (auto written = writeAtomically(bytes, *target); !written)
            return writeFailed(written.error());
        record(recipe.id, *target);
        return *target;
    }

    const fs::path current = found->second;
    fs::path target = current;
    bool moved = false;
    // A file keeps its name while that still fits: "Web Images 3" stays for the name "Web Images",
    // so saving again does not renumber it. After a change to "Photos" it moves to the first free
    // "Photos" name.
    if (!stemBelongsToName(keyText(current.stem()), wanted)) {
        const auto renamed = uniqueFileURL(wanted);
        if (!renamed)
            return writeFailed(renamed.error());
        // When the move fails, because the old file is gone or the new name was just taken, the
        // save goes on under the old name: keeping the content matters more than the name.
        if (moveWithoutReplacing(current, *renamed)) {
            target = *renamed;
            moved = true;
        }
    }
    if (auto written = writeAtomically(bytes, target); !written) {
        // The map still holds the old path, so the file is moved back there; otherwise the id
        // would point to nothing.
        if (moved)
            moveWithoutReplacing(target, current);
        return writeFailed(written.error());
    }
    record(recipe.id, target);
    return target;
}

std::expected<void, RecipeLibraryFailure> RecipeLibrary::deleteRecipeNow(const QUuid& id) {
    if (BuiltInRecipes::isBuiltIn(id))
        return std::unexpected(RecipeLibraryError{RecipeLibraryError::Kind::builtInIsReadOnly, {}});
    const auto found = m_fileURLsByID.find(id);
    if (found == m_fileURLsByID.end())
        return std::unexpected(RecipeLibraryError{RecipeLibraryError::Kind::recipeNotFound, {}});
    if (auto removed = removeEntry(found->second); !removed)
        return std::unexpected(removed.error());
    // Forgotten only once the file is gone, so a failed deletion can be tried again with the same
    // id.
    forget(id);
    return {};
}

std::expected<void, RecipeLibraryFailure> RecipeLibrary::deleteCorruptFileNow(const fs::path& fileURL) {
    // A path outside the library is left alone and reported as done. This check comes before any
    // removal because the path is the caller's, not one from the map.
    if (!isInsideLibrary(fileURL))
        return {};
    // Removes the same normalised path that was checked; with "..", the raw form could lead
    // through a link to another file.
    if (auto removed = removeEntry(fileURL.lexically_normal()); !removed)
        return std::unexpected(removed.error());
    return {};
}

} // namespace quorvelle
