/*
 * Decides from the tool state whether Homebrew or the distribution is the way to get a tool, and
 * whose copy the views should describe; the other functions that need the route build on
 * installsThroughSystem.
 */
#include "ui/tools/SystemRoute.h"

#include "state/tools/ToolState.h"

#include <QFileInfo>

namespace quorvelle::ui {

bool installsThroughSystem(bool hasHomebrew, const OsRelease& os) {
    return !hasHomebrew && systemPackager(os).has_value();
}

bool installsThroughSystem(const ToolState& tools) {
    return tools.installsThroughSystem();
}

std::optional<SystemInstallHint> systemRouteHint(const ToolState& tools, ToolID tool) {
    if (!installsThroughSystem(tools) || tools.isInstalled(tool))
        return std::nullopt;
    return tools.systemInstallHint(tool);
}

// The order of the tests matters: bundled wins, then a system copy, then the route for a missing
// tool. A system copy without a status entry counts as found, not packaged. A missing tool without
// Homebrew gives system when the packager is known, else homebrew.
ToolCopy toolCopy(const ToolState& tools, ToolID tool) {
    if (tools.isBundled(tool))
        return ToolCopy::bundled;
    if (tools.isFromSystem(tool)) {
        const auto status = tools.statuses().find(tool);
        return status != tools.statuses().end() && status->second.isPackaged ? ToolCopy::system
                                                                             : ToolCopy::found;
    }
    if (!tools.isInstalled(tool) && installsThroughSystem(tools))
        return ToolCopy::system;
    return ToolCopy::homebrew;
}

// Cuts the file name from the path, so /usr/bin/magick gives /usr/bin.
QString foundFolder(const ToolState& tools, ToolID tool) {
    const std::optional<QString> executable = tools.executableURL(tool);
    return executable ? QFileInfo(*executable).path() : QString();
}

bool reliesOnSystemTools(const ToolState& tools) {
    return !tools.hasHomebrew() && (tools.usesSystemTools() || installsThroughSystem(tools));
}

} // namespace quorvelle::ui
