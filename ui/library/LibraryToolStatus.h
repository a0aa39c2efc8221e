#pragma once

#include "core/steps/ToolID.h"
#include "homebrew/ManagedToolStatus.h"
#include "homebrew/OsRelease.h"

#include <QString>
#include <QStringList>
#include <map>
#include <vector>

namespace quorvelle {
class ToolState;
}

namespace quorvelle::ui {

// What a Library entry needs from outside: nothing, tools that are there (or not yet checked), tools
// that a run will install, Homebrew, which is never installed for the user, or, without Homebrew on a
// distribution whose packages are known, tools the user installs through the system.
struct LibraryToolStatus {
    enum class Kind { builtIn, ready, installs, needsHomebrew, needsSystemTools };

    Kind kind = Kind::builtIn;
    // Display names: every tool for ready, the missing ones for installs and needsSystemTools.
    QStringList names;
    // Ready only: the first status check has run and found every tool.
    bool confirmed = false;
    // Ready only: some of the tools came from the system (or with Quorvelle) rather than Homebrew.
    bool fromSystem = false;
    // needsSystemTools only: how to get the missing tools on this system.
    QString installHint = {};

    // A tool is missing once the first check has run and it has no status or is not installed. `os`
    // is the distribution, which decides how tools missing without Homebrew are got.
    static LibraryToolStatus evaluate(const std::vector<ToolID>& tools, bool toolsChecked, bool hasHomebrew,
                                      const std::map<ToolID, ManagedToolStatus>& statuses,
                                      const OsRelease& os = {});
    static LibraryToolStatus evaluate(const std::vector<ToolID>& tools, const ToolState& toolState);

    // The badge's short text.
    QString label() const;
    // The one sentence that explains the badge.
    QString help() const;

    friend bool operator==(const LibraryToolStatus&, const LibraryToolStatus&) = default;
};

std::size_t qHash(const LibraryToolStatus& status, std::size_t seed = 0);

} // namespace quorvelle::ui
