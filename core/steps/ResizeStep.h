/*
 * Describes the resize kind through static members alone, so no instance or stored state is
 * involved; apply gets the settings and file state as arguments and returns its verdict.
 */
#pragma once

#include "core/files/ImageFormat.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ResizeParameters.h"

namespace quorvelle {

// The "Resize Image" step kind.
struct ResizeStep {
    using Parameters = ResizeParameters;

    static constexpr const char* id = "com.harvik.quorvelle.action.resize-image";
    static constexpr const char* displayName = "Resize Image";
    // stepFamily maps this category to StepFamily::images, the group it shares with the metadata
    // steps.
    static constexpr ActionCategory category = ActionCategory::images;
    static constexpr const char* shortDescription =
        "Scale images to fit a size, match a width or height, or shrink by a percentage.";
    static constexpr const char* iconName = "arrow.up.left.and.arrow.down.right";
    static constexpr const char* supportedInputsDescription = imageInputsDescription;
    static std::set<ToolID> requiredTools() { return {ToolID::imageMagick}; }
    // ResizeParameters::encodedData doesn't write this number into its JSON.
    static constexpr std::int64_t parameterVersion = 1;

    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
