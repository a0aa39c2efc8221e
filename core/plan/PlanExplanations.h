#pragma once

#include "core/plan/Pipeline.h"
#include "core/plan/PlannedFile.h"
#include "core/plan/StepFocus.h"
#include "core/plan/StepMark.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace quorvelle {

// How a plan is shown: per-file explanations, a mark for every step on every file, and the dimming
// that links a hovered step to its files and a hovered file to its steps. Pure functions of values.

// The failure or unsupported reason, the warnings, then one line per skip ("Name: reason", or the
// reason alone when it already starts with the name's first word).
QStringList explanationLines(const PlannedFile& file);
// The non-empty detail texts of the file's execution steps, in order.
QStringList stepDetailLines(const PlannedFile& file);
// Both lists joined with line feeds; nothing when there is no line at all.
std::optional<QString> explanationText(const PlannedFile& file);

// The action's mark on the file; nothing for an enabled action on a file still loading.
std::optional<StepMark> stepMarkForActionAndFile(const ActionInstance& action, const PlannedFile& file);
// One mark per action (disabled ones included), in order; nothing while the file is loading.
std::optional<std::vector<StepMark>> stepMarks(const PlannedFile& file,
                                               const std::vector<ActionInstance>& actions);
// The display names ("Unknown Step" for a kind the registry lacks) of the actions with this mark.
QStringList stepNames(StepMark mark, const std::vector<ActionInstance>& actions,
                      const std::vector<StepMark>& marks);
// "Runs A and B. Skips C. Can't run D." for the steps that are not off; nothing when there is nothing to say.
std::optional<QString> stepMarksSummary(const PlannedFile& file, const std::vector<ActionInstance>& actions);

// A hovered enabled step dims the files it skips or cannot run on.
bool dimsFile(const PlannedFile& file, const std::optional<StepFocus>& focus,
              const std::vector<ActionInstance>& actions);
// A hovered file dims the steps that do not run on it, disabled ones included.
bool dimsStep(const ActionInstance& action, const std::optional<StepFocus>& focus,
              const std::vector<PlannedFile>& files);
// A hovered step is highlighted when it is enabled and the plan has files.
bool highlightsStep(const ActionInstance& action, const std::optional<StepFocus>& focus,
                    const std::vector<PlannedFile>& files);

} // namespace quorvelle
