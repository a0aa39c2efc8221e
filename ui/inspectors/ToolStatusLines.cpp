/*
 * Words the state of the tools a step depends on. toolStatusLines() picks the tools that are
 * missing and asks its caller's lineOf for each text, while toolStatusLine() turns a single tool's
 * display state into a sentence.
 */
#include "ui/inspectors/ToolStatusLines.h"

#include "core/steps/AnyActionDefinition.h"

namespace quorvelle::ui {

QString toolStatusLine(ToolID tool, const ToolDisplayState& state,
                       const std::optional<SystemInstallHint>& systemHint) {
    const QString name = toolDisplayName(tool);
    using Kind = ToolDisplayState::Kind;
    switch (state.kind) {
    case Kind::homebrewMissing:
        // Name and hint are filled in by one arg() call, so a place marker inside the name is not
        // replaced by the hint.
        if (systemHint)
            return QStringLiteral("%1 isn't installed. %2").arg(name, systemHint->sentence());
        return QStringLiteral("%1 needs Homebrew").arg(name);
    case Kind::notInstalled:
        return QStringLiteral("%1 isn't installed yet. Run installs it.").arg(name);
    case Kind::installing:
        return QStringLiteral("Installing %1…").arg(name);
    case Kind::updating:
        return QStringLiteral("Updating %1…").arg(name);
    case Kind::removing:
        return QStringLiteral("Removing %1…").arg(name);
    case Kind::failed:
        return QStringLiteral("%1 couldn't be set up").arg(name);
    // These states have no wording of their own and share the general line after the switch.
    case Kind::removalBlocked:
    case Kind::ready:
    case Kind::updateAvailable:
        break;
    }
    return QStringLiteral("%1 isn't ready").arg(name);
}

QStringList toolStatusLines(const ActionInstance& instance, bool toolsChecked,
                            const std::map<ToolID, ManagedToolStatus>& statuses,
                            const std::function<QString(ToolID)>& lineOf) {
    const AnyActionDefinition* definition = AnyActionDefinition::lookup(instance.definitionID);
    // Without the toolsChecked test, a status map not yet filled would make each needed tool look
    // missing, as the loop below counts an absent entry as not installed.
    if (!definition || !toolsChecked)
        return {};
    const std::set<ToolID> needed = definition->requiredToolsFor(instance.parameterData);
    QStringList lines;
    for (ToolID tool : sortedByRawValue({needed.begin(), needed.end()})) {
        const auto status = statuses.find(tool);
        if (status == statuses.end() || status->second.state == ManagedToolState::notInstalled)
            lines.push_back(lineOf(tool));
    }
    return lines;
}

} // namespace quorvelle::ui
