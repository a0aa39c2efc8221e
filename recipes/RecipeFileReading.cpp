/*
 * Reads the bytes of a Recipe file within the size limit and turns a bare errno into a
 * FileSystemError that callers can show or classify.
 */
#include "recipes/RecipeFileReading.h"

#include "recipes/OpenedRecipe.h"

#include <cerrno>
#include <cstring>

namespace quorvelle {

FileSystemError FileSystemError::fromErrno(int code) {
    return {code, QString::fromLocal8Bit(std::strerror(code))};
}

QString unreadableRecipeFileReason() {
    return QStringLiteral("The file could not be read.");
}

bool isNotARegularFile(const FileSystemError& error) {
    return error.code == EISDIR || error.code == ENXIO || error.code == EINVAL;
}

std::expected<QByteArray, FileSystemError> readRecipeFileBytes(const std::filesystem::path& path,
                                                               LinkHandling links) {
    // A failure arrives as a plain errno value; the system's sentence is added here, so callers
    // get both together.
    auto bytes = readRegularFile(path, largestRecipeDocumentBytes, links);
    if (!bytes)
        return std::unexpected(FileSystemError::fromErrno(bytes.error()));
    return std::move(*bytes);
}

} // namespace quorvelle
