/*
 * Describes the image optimization step as constants plus one static apply function, which works
 * out the resulting file state without keeping any state of its own.
 */
#pragma once

#include "core/steps/AnyActionDefinition.h"
#include "core/steps/OptimizeParameters.h"

namespace quorvelle {

// The "Optimize Image" step kind.
struct OptimizeImageStep {
    using Parameters = OptimizeParameters;

    static constexpr const char* id = "com.harvik.quorvelle.action.optimize-image";
    static constexpr const char* displayName = "Optimize Image";
    static constexpr ActionCategory category = ActionCategory::images;
    static constexpr const char* shortDescription =
        "Reduce JPEG and PNG file sizes with specialized optimizers.";
    static constexpr const char* iconName = "arrow.down.circle.dotted";
    static constexpr const char* supportedInputsDescription = "JPEG, PNG";
    // Lists the tools for both formats, although apply emits a single step for a given file,
    // either for JPEG or for PNG.
    static std::set<ToolID> requiredTools() { return {ToolID::jpegOptim, ToolID::oxiPng}; }
    static constexpr std::int64_t parameterVersion = 1;

    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
