#pragma once

#include "core/plan/ExecutionPlan.h"

#include <QString>

namespace quorvelle::ui {

// The "Run with warnings?" message from the plan's counts, its pieces joined by " · ", then what the
// warnings are, one sentence a kind ("4 outputs get a number because their names are taken.").
QString runConfirmationMessage(const ExecutionPlan& plan);

} // namespace quorvelle::ui
