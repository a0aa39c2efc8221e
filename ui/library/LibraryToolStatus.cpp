/*
 * Turns a list of tool IDs into one kind of need and then into the words shown for it. The longer
 * evaluate tries its cases in a fixed order and the first that applies wins: no tools, not yet
 * checked, nothing missing, a system install, no Homebrew, and last an install by a run. label and
 * help then work from that finished value alone, so they can't disagree with it. The hash goes by
 * the same kinds and reads only the fields that matter to each.
 */
#include "ui/library/LibraryToolStatus.h"

#include "execution/process/ToolCatalog.h"
#include "homebrew/SystemInstallHint.h"
#include "state/tools/ToolState.h"
#include "ui/tools/SystemRoute.h"

#include <QLocale>

namespace quorvelle::ui {

LibraryToolStatus LibraryToolStatus::evaluate(const std::vector<ToolID>& tools, bool toolsChecked,
                                              bool hasHomebrew,
                                              const std::map<ToolID, ManagedToolStatus>& statuses,
                                              const OsRelease& os) {
    if (tools.empty())
        return {};
    QStringList names;
    for (const ToolID tool : tools)
        names << definition(tool).displayName;
    // Until the check has run, a tool without a status says nothing about the computer. Every tool
    // is therefore listed as ready but unconfirmed, and help leaves out the word "installed".
    if (!toolsChecked)
        return {Kind::ready, names, false};
    std::vector<ToolID> missing;
    QStringList missingNames;
    bool fromSystem = false;
    for (const ToolID tool : tools) {
        const auto status = statuses.find(tool);
        // No entry at all counts the same as notInstalled. With three tools of which only the
        // second is installed, the first and third end up in missing, in the order asked for.
        if (status == statuses.end() || status->second.state == ManagedToolState::notInstalled) {
            missing.push_back(tool);
            missingNames << definition(tool).displayName;
        } else {
            // One tool from elsewhere than Homebrew is enough, and a later Homebrew tool doesn't
            // clear it.
            fromSystem = fromSystem || status->second.source != ToolSource::homebrew;
        }
    }
    if (missing.empty())
        return {Kind::ready, names, true, fromSystem};
    // This has to be asked before the plain Homebrew test, which would otherwise catch every
    // computer without Homebrew and hide the system route.
    if (installsThroughSystem(hasHomebrew, os))
        return {Kind::needsSystemTools, missingNames, false, false, missingSystemToolsSentence(missing, os)};
    if (!hasHomebrew)
        return {Kind::needsHomebrew, {}, false};
    return {Kind::installs, missingNames, false};
}

LibraryToolStatus LibraryToolStatus::evaluate(const std::vector<ToolID>& tools, const ToolState& toolState) {
    // Tools are known once the system's have been looked for too, so no entry flashes a missing tool
    // that the system supplies.
    return evaluate(tools, toolState.toolsChecked(), toolState.hasHomebrew(), toolState.statuses(),
                    toolState.osRelease());
}

QString LibraryToolStatus::label() const {
    switch (kind) {
    case Kind::builtIn:
        return QStringLiteral("Built in");
    case Kind::ready:
        return names.join(QStringLiteral(", "));
    case Kind::installs:
        return QStringLiteral("Installs ") + QLocale().createSeparatedList(names);
    case Kind::needsHomebrew:
        return QStringLiteral("Needs Homebrew");
    case Kind::needsSystemTools:
        return QStringLiteral("Needs ") + QLocale().createSeparatedList(names);
    }
    return {};
}

QString LibraryToolStatus::help() const {
    const QString list = QLocale().createSeparatedList(names);
    switch (kind) {
    case Kind::builtIn:
        return QStringLiteral("Built into Quorvelle. Nothing to install.");
    case Kind::ready:
        // Tested before confirmed because evaluate sets both together, and the Homebrew wording
        // would be wrong for these tools.
        if (fromSystem)
            return QStringLiteral("Runs with ") + list + QStringLiteral(", installed on this computer.");
        return confirmed
                   ? QStringLiteral("Runs with ") + list + QStringLiteral(", installed through Homebrew.")
                   : QStringLiteral("Runs with ") + list + QStringLiteral(" through Homebrew.");
    case Kind::installs:
        return QStringLiteral("Uses ") + list + QStringLiteral(". Quorvelle installs ") +
               (names.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
               QStringLiteral(" through Homebrew when you run, after asking.");
    case Kind::needsHomebrew:
        return QStringLiteral(
            "Needs Homebrew, which isn't on this computer yet. Tool Setup shows how to get it.");
    case Kind::needsSystemTools:
        return installHint;
    }
    return {};
}

std::size_t qHash(const LibraryToolStatus& status, std::size_t seed) {
    using Kind = LibraryToolStatus::Kind;
    seed = ::qHash(static_cast<int>(status.kind), seed);
    // Equality compares every field, so leaving some out here can only cause extra collisions:
    // equal values still get equal hashes. A field added to the hash must be one that equality
    // compares too.
    if (status.kind != Kind::builtIn && status.kind != Kind::needsHomebrew) {
        seed = ::qHash(status.names.size(), seed);
        for (const QString& name : status.names)
            seed = ::qHash(name, seed);
    }
    if (status.kind == Kind::ready) {
        seed = ::qHash(status.confirmed, seed);
        seed = ::qHash(status.fromSystem, seed);
    }
    if (status.kind == Kind::needsSystemTools)
        seed = ::qHash(status.installHint, seed);
    return seed;
}

} // namespace quorvelle::ui
