#pragma once

#include "core/plan/Pipeline.h"
#include "core/steps/ToolID.h"
#include "homebrew/ManagedToolStatus.h"
#include "homebrew/SystemInstallHint.h"
#include "state/tools/ToolDisplayState.h"

#include <QStringList>
#include <functional>
#include <map>

namespace quorvelle::ui {

// What a step's settings view says about one tool it still lacks. `systemHint` is how to get it on
// this system when no Homebrew can install it; it then replaces the line of the Homebrew-missing state.
QString toolStatusLine(ToolID tool, const ToolDisplayState& state,
                       const std::optional<SystemInstallHint>& systemHint = std::nullopt);

// One line per tool the step needs with its current settings and that is not installed, ordered by
// the tools' raw values, each made by `lineOf`. None before the first status refresh has looked for
// the tools, and none for a step kind this version does not know.
QStringList toolStatusLines(const ActionInstance& instance, bool toolsChecked,
                            const std::map<ToolID, ManagedToolStatus>& statuses,
                            const std::function<QString(ToolID)>& lineOf);

} // namespace quorvelle::ui
