#include "ui/tools/SystemRoute.h"

#include "state/tools/ToolState.h"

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

ToolCopy toolCopy(const ToolState& tools, ToolID tool) {
    if (tools.isBundled(tool))
        return ToolCopy::bundled;
    if (tools.isFromSystem(tool) || (!tools.isInstalled(tool) && installsThroughSystem(tools)))
        return ToolCopy::system;
    return ToolCopy::homebrew;
}

bool reliesOnSystemTools(const ToolState& tools) {
    return !tools.hasHomebrew() && (tools.usesSystemTools() || installsThroughSystem(tools));
}

} // namespace quorvelle::ui
