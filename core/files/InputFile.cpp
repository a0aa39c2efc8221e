/*
 * Builds a queue entry from a path and words its details for display. initFromURL settles the path
 * first, then reads its metadata with one statx call, classifies the file from its type and name,
 * and derives the starting status from both results. The text methods work only from the stored
 * fields and do not touch the disk, so they show what was known when the fields were last set.
 */
#include "core/files/InputFile.h"

#include "core/files/DuplicateFilter.h"
#include "core/files/FileClassification.h"
#include "core/files/FileTimes.h"
#include "core/text/HashSupport.h"
#include "core/text/NumberTexts.h"
#include "core/text/PathNames.h"

#include <QMimeDatabase>
#include <QStringList>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace quorvelle {

namespace {

// What one statx call yields. An absent value means the call failed, the file system did not
// report it, or it does not apply to this sort of file.
struct ResourceValues {
    std::optional<QMimeType> contentType;
    std::optional<std::int64_t> fileSize;
    std::optional<FileIdentity> identity;
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> modificationDate;
    bool isDirectory = false;
    int failure = 0; // errno of the statx call, 0 when it worked
};

// Special files get the database's inode types, which conform to nothing a step handles: a FIFO named
// "x.jpg" must never reach a probe, which would block reading it.
QString inodeTypeName(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("inode/directory");
    if (S_ISFIFO(mode))
        return QStringLiteral("inode/fifo");
    if (S_ISSOCK(mode))
        return QStringLiteral("inode/socket");
    if (S_ISCHR(mode))
        return QStringLiteral("inode/chardevice");
    if (S_ISBLK(mode))
        return QStringLiteral("inode/blockdevice");
    // Empty for a regular file, whose type comes from its name instead.
    return {};
}

// One statx call; when it fails every value stays absent.
ResourceValues readResourceValues(const std::filesystem::path& path, const QString& fileName) {
    ResourceValues values;
    struct statx info {};
    // The flags of 0 follow links, so a link still in the path is described by its target, and a
    // dangling one fails with ENOENT.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_SIZE | STATX_INO | STATX_MTIME | STATX_BTIME,
              &info) != 0) {
        values.failure = errno;
        return values;
    }
    // The kernel sets a mask bit for each field it filled in, so each is tested before its field
    // is trusted.
    if (info.stx_mask & STATX_TYPE) {
        const mode_t mode = info.stx_mode;
        values.isDirectory = S_ISDIR(mode);
        if (S_ISREG(mode)) {
            // Only the name decides the type here; the contents are not opened.
            values.contentType = contentTypeForFileName(fileName);
            if (info.stx_mask & STATX_SIZE)
                values.fileSize = static_cast<std::int64_t>(info.stx_size);
            if (info.stx_mask & STATX_INO)
                values.identity = fileIdentity(info);
        } else if (const QString name = inodeTypeName(mode); !name.isEmpty()) {
            values.contentType = QMimeDatabase().mimeTypeForName(name);
        }
    }
    // Birth time only where the file system records it.
    if (info.stx_mask & STATX_BTIME)
        values.creationDate = dateFromFileTime(info.stx_btime);
    if (info.stx_mask & STATX_MTIME)
        values.modificationDate = dateFromFileTime(info.stx_mtime);
    return values;
}

// "/a/b/" names the same file as "/a/b" but has no last component.
std::filesystem::path withoutTrailingSeparators(std::filesystem::path path) {
    std::string text = path.native();
    // "/a/b//" becomes "/a/b", while the size check keeps the root "/" from becoming empty.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// lstat examines the link itself where stat would follow it. A path that cannot be examined counts
// as no link.
bool isLink(const std::filesystem::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// Why the file cannot be read at all, when the cause is one a person can act on.
std::optional<QString> unreadableReason(const std::filesystem::path& source, int failure) {
    if (failure == ENAMETOOLONG)
        return QStringLiteral("The file's path is too long for the system.");
    // ENOENT alone could also mean a plain missing file; the link still being there tells the two
    // apart.
    if (failure == ENOENT && isLink(source))
        return QStringLiteral("This link points to a file that doesn't exist.");
    return std::nullopt;
}

// canonical resolves the whole path, including links in parent folders, but runs only when the
// last component is a link. A dangling link comes back unchanged, which lets unreadableReason
// recognise it later.
std::filesystem::path resolvedIfLink(const std::filesystem::path& path) {
    if (!isLink(path))
        return path;
    std::error_code error;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target;
}

} // namespace

InputFile InputFile::initFromURL(const std::filesystem::path& url) {
    std::error_code error;
    std::filesystem::path given = std::filesystem::absolute(url, error);
    if (error)
        given = url;
    // Separators go first: lstat on "link/" would follow the link, and a path ending in a slash
    // has an empty filename. The name and metadata below therefore belong to the target, not to
    // the link.
    const std::filesystem::path source = resolvedIfLink(withoutTrailingSeparators(given));
    const QString name = displayText(source.filename());
    const ResourceValues values = readResourceValues(source, name);

    const bool isPackage = false; // Linux has no packages
    const bool isFolder = values.isDirectory && !isPackage;
    const FileClassification classification = classifyFileKind(values.contentType, name, isPackage, isFolder);

    // The order of the tests matters. An unsupported kind wins over a read failure, and a read
    // failure wins over Other, so a dangling link classed as Other ends as failed and not as
    // ready. Images, PDFs, video and audio without a known failure stay probing.
    FileStatus status = FileStatus::probing();
    if (classification.kind.is<FileKind::Unsupported>())
        status = FileStatus::unsupported(
            classification.reason.value_or(QStringLiteral("This file type isn't supported.")));
    else if (const auto reason = unreadableReason(source, values.failure))
        status = FileStatus::failed(*reason);
    else if (classification.kind.is<FileKind::Other>())
        status = FileStatus::ready();

    InputFile input;
    input.id = QUuid::createUuid();
    input.sourceURL = source;
    input.identityKey = DuplicateFilter::identityKey(source);
    input.displayName = name;
    input.contentType = values.contentType;
    input.fileKind = classification.kind;
    input.byteCount = values.fileSize;
    input.identity = values.identity;
    input.facts.creationDate = values.creationDate;
    input.facts.modificationDate = values.modificationDate;
    input.status = std::move(status);
    return input;
}

QString InputFile::namingName() const {
    const std::filesystem::path name = sourceURL.filename();
    // Comparing the display forms detects a displayName that no longer matches the path; only a
    // match lets the exact bytes of the path be used.
    if (name.empty() || displayText(name) != displayName)
        return displayName;
    return keyText(name);
}

QString InputFile::kindText() const {
    if (const auto format = fileKind.imageFormat())
        return quorvelle::kindText(*format);
    if (contentType) {
        const QString description = contentType->comment();
        // Only the first letter changes: "plain text document" becomes "Plain text document".
        if (!description.isEmpty())
            return description.left(1).toUpper() + description.mid(1);
    }
    const QString extension = pathExtension(displayName);
    if (!extension.isEmpty())
        return extension.toUpper();
    return QStringLiteral("Unknown");
}

std::optional<QString> InputFile::pageCountText() const {
    if (!fileKind.is<FileKind::PDF>() || !facts.pageCount)
        return std::nullopt;
    if (*facts.pageCount == 1)
        return QStringLiteral("1 page");
    return QString::number(*facts.pageCount) + QStringLiteral(" pages");
}

std::optional<QString> InputFile::mediaDetailText() const {
    if (!fileKind.is<FileKind::Video>() && !fileKind.is<FileKind::Audio>())
        return std::nullopt;
    QStringList parts;
    if (facts.duration)
        parts << shortDurationText(*facts.duration);
    if (facts.pixelSize)
        parts << QString::number(facts.pixelSize->width) + QStringLiteral("×") +
                     QString::number(facts.pixelSize->height);
    // A file that has not been probed may have neither part, and then gives nothing rather than an
    // empty text.
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

// Mixes in the same fields that the defaulted equality compares, so equal files hash alike. Since
// status and facts take part, changing them changes the hash: a file used as a key in a hash
// container must not be edited in place.
std::size_t qHash(const InputFile& input, std::size_t seed) {
    seed = qHashMulti(seed, input.id, static_cast<quint64>(std::filesystem::hash_value(input.sourceURL)),
                      input.identityKey, input.displayName);
    seed = qHashOptional(input.contentType, seed);
    seed = qHash(input.fileKind, seed);
    seed = qHashOptional(input.byteCount, seed);
    // An absent identity adds nothing to the seed; such files still differ by their other fields.
    if (input.identity)
        seed = qHashMulti(seed, input.identity->device, input.identity->inode);
    seed = qHash(input.facts, seed);
    return qHash(input.status, seed);
}

} // namespace quorvelle
