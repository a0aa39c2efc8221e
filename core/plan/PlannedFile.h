#pragma once

#include "core/files/InputFile.h"
#include "core/files/SharedPath.h"
#include "core/plan/ExecutionStep.h"
#include "core/plan/PlannedRowStatus.h"
#include "core/plan/VirtualFileState.h"
#include "core/steps/ActionOutcome.h"

#include <QString>
#include <QUuid>
#include <filesystem>
#include <optional>
#include <vector>

namespace quorvelle {

// The plan for one queued file: what applies, what passes it by and why, and where the output goes.
struct PlannedFile {
    InputFile input; // as it was when compiled
    // After all applied steps; the first state when none applied; absent when unsupported or failed.
    std::optional<VirtualFileState> finalState;
    std::vector<QUuid> appliedActionIDs; // pipeline order
    std::vector<ActionSkip> skips;       // one per enabled step that did not apply, pipeline order
    std::vector<PipelineWarning> warnings;
    // The output's name with extension, as a key text (core/text/PathNames.h): bytes of the source's
    // name that are not UTF-8 stay as they were. Present when a step applied and a free name was found;
    // absent also when every numbered name was taken, in which case the file does not run.
    std::optional<QString> resolvedFileName;
    std::optional<SharedPath> destinationFolder; // present exactly when resolvedFileName is
    bool collisionAdjusted = false; // resolvedFileName differs from the final state's natural name
    PlannedRowStatus status;
    std::vector<ExecutionStep> steps;     // of the applied steps, concatenated in pipeline order
    std::vector<AppliedSteps> stepGroups; // one per applied step, with its own execution steps

    friend bool operator==(const PlannedFile&, const PlannedFile&) = default;

    const QUuid& id() const { return input.id; }

    // destinationFolder joined with the bytes of resolvedFileName; nothing without an output.
    std::optional<std::filesystem::path> destinationPath() const;
};

} // namespace quorvelle
