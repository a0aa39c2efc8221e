/*
 * Builds a planned file's output path, converting the key text back to a path before joining it.
 */
#include "core/plan/PlannedFile.h"

#include "core/text/PathNames.h"

namespace quorvelle {

std::optional<std::filesystem::path> PlannedFile::destinationPath() const {
    if (!resolvedFileName || !destinationFolder)
        return std::nullopt;
    return *destinationFolder / pathFromKeyText(*resolvedFileName);
}

} // namespace quorvelle
