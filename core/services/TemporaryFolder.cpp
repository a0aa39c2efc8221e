/*
 * Picks the folder for temporary files by checking TMPDIR first and the fallback second, wording
 * the reason for each rejection. `current` reads the environment and calls `choose` only when the
 * value differs from the one it remembers. One mutex guards the remembered value and its folder,
 * and callers receive a copy.
 */
#include "core/services/TemporaryFolder.h"

#include "core/services/AppLog.h"

#include <QFile>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

// Why the folder cannot hold temporary files; none when it can.
std::optional<QString> unusableBecause(const fs::path& folder) {
    if (!folder.is_absolute())
        return QStringLiteral("is not an absolute path");
    struct stat info {};
    // stat follows links, so a link to a folder passes. ENOTDIR means a parent in the path is a
    // plain file; other errors, such as a parent that can't be searched, count as unreadable.
    if (::stat(folder.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QStringLiteral("doesn't exist")
                                                   : QStringLiteral("can't be read");
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("is not a folder");
    // Creating a file in a folder takes search permission as well as write permission.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return QStringLiteral("is not writable");
    return std::nullopt;
}

QString quoted(const fs::path& path) {
    return u'“' + QFile::decodeName(path.c_str()) + u'”';
}

fs::path resolved(const fs::path& folder) {
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    // If canonical fails, the path is only tidied as text: /a/../b becomes /b, with links left
    // unresolved.
    return error ? folder.lexically_normal() : canonical;
}

} // namespace

QString TemporaryFolder::unusableSentence() const {
    return QStringLiteral("The temporary folder %1 can't be used.").arg(quoted(path));
}

TemporaryFolder TemporaryFolder::choose(const QByteArray& tmpdir, const fs::path& fallback) {
    std::optional<QString> passedOver;
    if (!tmpdir.isEmpty()) {
        const fs::path given(tmpdir.toStdString());
        const std::optional<QString> reason = unusableBecause(given);
        if (!reason)
            return {resolved(given), true, std::nullopt};
        passedOver = QStringLiteral("TMPDIR %1 %2").arg(quoted(given), *reason);
    }
    if (const std::optional<QString> reason = unusableBecause(fallback)) {
        // With both rejected, the text reads like: TMPDIR “/x” doesn't exist, and “/tmp” is not
        // writable.
        const QString fallbackProblem = quoted(fallback) + u' ' + *reason;
        return {fallback, false,
                passedOver ? *passedOver + QStringLiteral(", and ") + fallbackProblem : fallbackProblem};
    }
    // A usable result can still carry a problem, so callers must test `usable`, not `problem`.
    return {resolved(fallback), true, passedOver};
}

TemporaryFolder TemporaryFolder::current() {
    struct Resolved {
        std::mutex mutex;
        std::optional<QByteArray> tmpdir;
        TemporaryFolder folder;
    };
    static Resolved last;
    const QByteArray tmpdir = qgetenv("TMPDIR");
    std::lock_guard lock(last.mutex);
    // The remembered value starts as nullopt, which differs even from an empty TMPDIR, so the
    // first call always chooses.
    if (last.tmpdir != tmpdir) {
        last.tmpdir = tmpdir;
        last.folder = choose(tmpdir);
        if (!last.folder.usable)
            qCWarning(AppLog::app()).noquote()
                << QStringLiteral("No temporary folder can be used: %1").arg(*last.folder.problem);
        else if (last.folder.problem)
            qCWarning(AppLog::app()).noquote()
                << QStringLiteral("Temporary files go to %1: %2")
                       .arg(QFile::decodeName(last.folder.path.c_str()), *last.folder.problem);
    }
    return last.folder;
}

} // namespace quorvelle
