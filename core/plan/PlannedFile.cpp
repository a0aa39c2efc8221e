#include "core/plan/PlannedFile.h"

namespace quorvelle {

std::optional<std::filesystem::path> PlannedFile::destinationPath() const {
    if (!resolvedFileName || !destinationFolder)
        return std::nullopt;
    return *destinationFolder / resolvedFileName->toStdString();
}

} // namespace quorvelle
