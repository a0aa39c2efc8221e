#pragma once

#include "core/plan/ExecutionPlan.h"

#include <QString>

namespace quorvelle::ui {

// The "Run with warnings?" message from the plan's counts, its pieces joined by " · ".
QString runConfirmationMessage(const ExecutionPlan& plan);

} // namespace quorvelle::ui
