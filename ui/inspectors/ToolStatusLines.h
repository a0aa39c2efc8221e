#pragma once

#include "core/plan/Pipeline.h"
#include "core/steps/ToolID.h"
#include "homebrew/ManagedToolStatus.h"
#include "state/tools/ToolDisplayState.h"

#include <QStringList>
#include <functional>
#include <map>

namespace quorvelle::ui {

// What a step's settings view says about one tool it still lacks.
QString toolStatusLine(ToolID tool, const ToolDisplayState& state);

// One line per tool the step needs with its current settings and that is not installed, ordered by
// the tools' raw values. None before the first status refresh has looked for Homebrew, and none for
// a step kind this version does not know.
QStringList toolStatusLines(const ActionInstance& instance, bool homebrewChecked,
                            const std::map<ToolID, ManagedToolStatus>& statuses,
                            const std::function<ToolDisplayState(ToolID)>& displayState);

} // namespace quorvelle::ui
