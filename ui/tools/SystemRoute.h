#pragma once

#include "core/steps/ToolID.h"
#include "homebrew/SystemInstallHint.h"
#include "ui/tools/ToolRowContent.h"

#include <QString>
#include <optional>

namespace quorvelle {
class ToolState;
}

namespace quorvelle::ui {

// Without Homebrew, on a distribution whose packages are known, a tool that is nowhere is got through
// the distribution's package manager (or its project's page) rather than Homebrew: then the views name
// that way. The same rule the run's readiness follows.
bool installsThroughSystem(bool hasHomebrew, const OsRelease& os);
bool installsThroughSystem(const ToolState& tools);

// How to get the tool on this system, when it is missing and the system's way applies; none while it
// is there, or while Homebrew's way is the one to show.
std::optional<SystemInstallHint> systemRouteHint(const ToolState& tools, ToolID tool);

// Whose copy of the tool the views describe: the one in use, or while it is missing the one that the
// way shown would bring (the system's package manager's, else Homebrew's).
ToolCopy toolCopy(const ToolState& tools, ToolID tool);
// The folder of the tool's executable, where `toolCopy` is found; empty without one.
QString foundFolder(const ToolState& tools, ToolID tool);

// Homebrew is absent but the system supplies tools, or could: the views stop calling Homebrew necessary.
bool reliesOnSystemTools(const ToolState& tools);

} // namespace quorvelle::ui
