#pragma once

#include "core/plan/Pipeline.h"
#include "core/steps/ToolID.h"
#include "state/run/PlanFacts.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace quorvelle {

class FileQueueState;
class PipelineState;
class PreviewState;
class RecipeState;
class RunState;
class ToolInstallFlow;
class ToolState;

// Why a run cannot start now, in one sentence.
struct RunBlocker {
    enum class Kind {
        busy,          // something is in progress; the run may start once it has finished
        notRunnable,   // nothing would be produced, or ImageMagick cannot write what the plan needs
        needsHomebrew, // tools are missing, neither Homebrew nor the system has them, and the message
                       // says how to get them on this system
        needsTools,    // tools are missing and Homebrew can install them first
    };
    Kind kind = Kind::busy;
    QString message;
    std::vector<ToolID> missingTools; // needsTools and needsHomebrew, ascending by raw value

    friend bool operator==(const RunBlocker&, const RunBlocker&) = default;
};

// The state a run's readiness depends on; every value is read when the check is made.
struct RunReadiness {
    const RunState& run;
    const ToolInstallFlow& installFlow;
    const ToolState& tools;
    const FileQueueState& queue;
    const RecipeState& recipes;
    const PreviewState& preview;
    const PipelineState& steps;
    const PlanFacts& plan; // the preview's

    // The first obstacle, in a fixed order: work under way, files still being added, a Recipe being
    // imported, a preview not yet up to date, nothing to produce, missing tools, an ImageMagick that
    // cannot write a needed format. None when the run may start.
    std::optional<RunBlocker> blocker() const;
};

// The executables and versions of the tools a run or a trial uses.
struct ToolExecutables {
    std::map<ToolID, QString> executables; // the tools whose executable is known
    std::map<ToolID, QString> versions;    // ImageMagick's from its probe whenever that has run

    friend bool operator==(const ToolExecutables&, const ToolExecutables&) = default;
};
ToolExecutables toolExecutables(const ToolState& tools, const std::set<ToolID>& needed);

// The needed tools that are not installed (no status counts as not installed), by raw value.
std::vector<ToolID> missingTools(const ToolState& tools, const std::set<ToolID>& needed);

// The names of the enabled steps that use any of the tools, in step order, each once.
QStringList stepNamesNeedingTools(const Pipeline& pipeline, const std::vector<ToolID>& tools);

} // namespace quorvelle
