/*
 * Describes the metadata stripping kind through static members; apply works from the settings and
 * file state passed to it and holds nothing between calls.
 */
#pragma once

#include "core/files/ImageFormat.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/steps/StripMetadataParameters.h"

namespace quorvelle {

// The "Strip Metadata" step kind.
struct StripMetadataStep {
    using Parameters = StripMetadataParameters;

    static constexpr const char* id = "com.harvik.quorvelle.action.strip-metadata";
    static constexpr const char* displayName = "Strip Metadata";
    // A category of its own, yet stepFamily places it in StepFamily::images.
    static constexpr ActionCategory category = ActionCategory::metadata;
    static constexpr const char* shortDescription =
        "Remove location, camera, and other embedded information.";
    static constexpr const char* iconName = "person.badge.shield.checkmark";
    static constexpr const char* supportedInputsDescription = imageInputsDescription;
    // Fixed for the kind, whatever flags are set.
    static std::set<ToolID> requiredTools() { return {ToolID::exifTool}; }
    static constexpr std::int64_t parameterVersion = 1;

    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
