#pragma once

#include "execution/process/ToolCatalog.h"

#include <QString>
#include <optional>

namespace quorvelle {

enum class ManagedToolState { notInstalled, ready, updateAvailable };

QString toRaw(ManagedToolState state);
std::optional<ManagedToolState> managedToolStateFromRaw(const QString& raw);

// Where a tool in use came from: a Homebrew formula, an executable the system already had (which
// its own package manager owns: never updated or removed here), or one that came with Quorvelle's own
// package (updated with it, never on its own).
enum class ToolSource { homebrew, system, bundled };

QString toRaw(ToolSource source);

// One tool's install status as Homebrew reports it, or as the system search found it. A system or
// bundled tool is always ready, with its executable and the version it reported, and no available version.
struct ManagedToolStatus {
    ToolID toolID = ToolID::imageMagick;
    ManagedToolState state = ManagedToolState::notInstalled;
    std::optional<QString> installedVersion; // the first installed keg Homebrew lists
    std::optional<QString> availableVersion; // the formula's stable version
    std::optional<QString> executableURL;    // the main executable, only when found on disk
    ToolSource source = ToolSource::homebrew;

    friend bool operator==(const ManagedToolStatus&, const ManagedToolStatus&) = default;
};

} // namespace quorvelle
