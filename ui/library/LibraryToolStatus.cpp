#include "ui/library/LibraryToolStatus.h"

#include "execution/process/ToolCatalog.h"
#include "state/tools/ToolState.h"

#include <QLocale>

namespace quorvelle::ui {

LibraryToolStatus LibraryToolStatus::evaluate(const std::vector<ToolID>& tools, bool homebrewChecked,
                                              bool hasHomebrew,
                                              const std::map<ToolID, ManagedToolStatus>& statuses) {
    if (tools.empty())
        return {};
    QStringList names;
    for (const ToolID tool : tools)
        names << definition(tool).displayName;
    if (!homebrewChecked)
        return {Kind::ready, names, false};
    QStringList missing;
    for (const ToolID tool : tools) {
        const auto status = statuses.find(tool);
        if (status == statuses.end() || status->second.state == ManagedToolState::notInstalled)
            missing << definition(tool).displayName;
    }
    if (missing.isEmpty())
        return {Kind::ready, names, true};
    if (!hasHomebrew)
        return {Kind::needsHomebrew, {}, false};
    return {Kind::installs, missing, false};
}

LibraryToolStatus LibraryToolStatus::evaluate(const std::vector<ToolID>& tools, const ToolState& toolState) {
    return evaluate(tools, toolState.homebrewChecked(), toolState.hasHomebrew(), toolState.statuses());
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
    }
    return {};
}

QString LibraryToolStatus::help() const {
    const QString list = QLocale().createSeparatedList(names);
    switch (kind) {
    case Kind::builtIn:
        return QStringLiteral("Built into Quorvelle. Nothing to install.");
    case Kind::ready:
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
    }
    return {};
}

std::size_t qHash(const LibraryToolStatus& status, std::size_t seed) {
    seed = ::qHash(static_cast<int>(status.kind), seed);
    if (status.kind == LibraryToolStatus::Kind::ready || status.kind == LibraryToolStatus::Kind::installs) {
        seed = ::qHash(status.names.size(), seed);
        for (const QString& name : status.names)
            seed = ::qHash(name, seed);
    }
    if (status.kind == LibraryToolStatus::Kind::ready)
        seed = ::qHash(status.confirmed, seed);
    return seed;
}

} // namespace quorvelle::ui
