#pragma once

#include "ui/inspectors/StepInspector.h"

#include <QString>

namespace quorvelle {
class AppState;
}

namespace quorvelle::ui {

// The inspector of the step kind with exactly this id, or null for a kind this version does not know.
StepInspector* makeStepInspector(AppState& appState, const QString& definitionID, StepInspector::Push push,
                                 QWidget* parent);

} // namespace quorvelle::ui
