/*
 * Describes the image conversion step through static members alone, so it is used without an
 * instance. It offers two views of the tools involved, one for the step as a whole and one for a
 * particular set of parameters.
 */
#pragma once

#include "core/files/ImageFormat.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ConvertParameters.h"

namespace quorvelle {

// The "Convert Image" step kind.
struct ConvertImageStep {
    using Parameters = ConvertParameters;

    static constexpr const char* id = "com.harvik.quorvelle.action.convert-image";
    static constexpr const char* displayName = "Convert Image";
    static constexpr ActionCategory category = ActionCategory::images;
    static constexpr const char* shortDescription =
        "Change images to JPEG, PNG, WebP, AVIF, JPEG XL, HEIC, or TIFF.";
    static constexpr const char* iconName = "arrow.triangle.2.circlepath";
    static constexpr const char* supportedInputsDescription = imageInputsDescription;
    // The union of what toolsFor can return. A tool added for one format there belongs here too. A
    // PNG target, for example, uses only ImageMagick out of these three.
    static std::set<ToolID> requiredTools() { return {ToolID::imageMagick, ToolID::mozJPEG, ToolID::jpegXL}; }
    static constexpr std::int64_t parameterVersion = 1;

    // By target format: JPEG also needs MozJPEG, JPEG XL needs cjxl.
    static std::set<ToolID> toolsFor(const Parameters& parameters);
    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
