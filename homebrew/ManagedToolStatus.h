#pragma once

#include "execution/process/ToolCatalog.h"

#include <QString>
#include <optional>

namespace quorvelle {

enum class ManagedToolState { notInstalled, ready, updateAvailable };

QString toRaw(ManagedToolState state);
std::optional<ManagedToolState> managedToolStateFromRaw(const QString& raw);

// One tool's install status as Homebrew reports it.
struct ManagedToolStatus {
    ToolID toolID = ToolID::imageMagick;
    ManagedToolState state = ManagedToolState::notInstalled;
    std::optional<QString> installedVersion; // the first installed keg Homebrew lists
    std::optional<QString> availableVersion; // the formula's stable version
    std::optional<QString> executableURL;    // the main executable, only when found on disk

    friend bool operator==(const ManagedToolStatus&, const ManagedToolStatus&) = default;
};

} // namespace quorvelle
