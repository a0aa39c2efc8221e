#pragma once

#include "execution/process/ToolCatalog.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvelle {

enum class ManagedToolState { notInstalled, ready, updateAvailable };

QString toRaw(ManagedToolState state);
std::optional<ManagedToolState> managedToolStateFromRaw(const QString& raw);

// Where a tool in use came from: a Homebrew formula, an executable the system already had (never
// updated or removed here), or one that came with Quorvelle's own package (updated with it, never on
// its own).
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
    // A system executable that the distribution's package manager owns (and keeps up to date); any
    // other is a copy someone put in a folder of the search.
    bool isPackaged = false;
    // How a terminal names the programs a run starts, in the catalog's order of executable names (JPEG
    // XL: the encoder, then the decoder): the bare name where PATH finds that very file, else the
    // full path. Empty without an executable.
    QStringList commandNames = {};

    friend bool operator==(const ManagedToolStatus&, const ManagedToolStatus&) = default;
};

} // namespace quorvelle
