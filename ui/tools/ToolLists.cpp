/*
 * Picks tools out of a plan or the status table and returns them in a fixed order, so the lists
 * built from them do not jump about.
 */
#include "ui/tools/ToolLists.h"

#include "core/plan/ExecutionPlan.h"
#include "state/tools/ToolState.h"

namespace quorvelle::ui {

std::vector<ToolID> neededTools(const ExecutionPlan& plan, const ToolState& tools) {
    std::vector<ToolID> missing;
    for (ToolID tool : plan.requiredTools())
        if (!tools.isInstalled(tool))
            missing.push_back(tool);
    return sortedByRawValue(std::move(missing));
}

// Walks allToolIDs rather than the status map, which gives the catalog order; a tool without a
// status entry is left out.
std::vector<ToolID> outdatedTools(const ToolState& tools) {
    std::vector<ToolID> outdated;
    for (ToolID tool : allToolIDs) {
        const auto status = tools.statuses().find(tool);
        if (status != tools.statuses().end() && status->second.state == ManagedToolState::updateAvailable)
            outdated.push_back(tool);
    }
    return outdated;
}

} // namespace quorvelle::ui
