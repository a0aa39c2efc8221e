/*
 * Describes the rename step as constants and a static apply function, which derives the new name
 * from the settings, the current state and the file's context.
 */
#pragma once

#include "core/steps/AnyActionDefinition.h"
#include "core/steps/RenameParameters.h"

namespace quorvelle {

// The "Rename" step kind.
struct RenameStep {
    using Parameters = RenameParameters;

    static constexpr const char* id = "com.harvik.quorvelle.action.rename";
    static constexpr const char* displayName = "Rename";
    static constexpr ActionCategory category = ActionCategory::naming;
    static constexpr const char* shortDescription =
        "Rename files with find and replace, sequences, case changes, or patterns.";
    static constexpr const char* iconName = "character.cursor.ibeam";
    static constexpr const char* supportedInputsDescription = "Any file";
    // Empty because renaming runs no external program; apply only changes the stem in the state.
    static std::set<ToolID> requiredTools() { return {}; }
    static constexpr std::int64_t parameterVersion = 1;

    // The context supplies the file's position for sequences and the original names and dates for
    // patterns.
    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
