/*
 * Predicts the state of an image after conversion and lists the execution steps that produce it.
 * The incoming state is copied and then corrected wherever the conversion changes it, with
 * warnings for transparency and animation that may be lost.
 */
#include "core/steps/ConvertImageStep.h"

namespace quorvelle {

std::set<ToolID> ConvertImageStep::toolsFor(const Parameters& parameters) {
    switch (parameters.format) {
    case OutputImageFormat::jpeg:
        return {ToolID::imageMagick, ToolID::mozJPEG};
    case OutputImageFormat::jxl:
        return {ToolID::imageMagick, ToolID::jpegXL};
    default:
        return {ToolID::imageMagick};
    }
}

ActionOutcome ConvertImageStep::apply(const Parameters& parameters, const VirtualFileState& state,
                                      const PreviewContext&) {
    // Files without an image format are turned away before any state is built.
    if (!state.format)
        return ActionOutcome::skipped(QStringLiteral("Convert doesn't support this file type."),
                                      ActionSkip::Kind::unsupportedInput);

    std::vector<PipelineWarning> warnings;
    VirtualFileState next = state;
    next.fileExtension = fileExtension(parameters.format);
    next.format = imageFormat(parameters.format);
    // An unknown alpha state gives no warning and stays unknown in the result.
    if (parameters.format == OutputImageFormat::jpeg && state.hasAlpha == true) {
        warnings.push_back(
            {QStringLiteral("JPEG doesn't support transparency. Transparent areas will be flattened "
                            "to a %1 background.")
                 .arg(quorvelle::displayName(parameters.jpegBackground).toLower())});
        next.hasAlpha = false;
    }
    if (state.frameCount && *state.frameCount >= 2) {
        warnings.push_back(
            {QStringLiteral("Animation may not be preserved when converting an animated GIF.")});
        next.frameCount = 1;
    }
    // The old byte count no longer describes the re-encoded file, so it is cleared.
    next.exactByteCount.reset();
    next.orientationNormalized = true;
    next.isLosslessSourceJPEGXL = false;

    std::vector<ExecutionStep> steps;
    // Order matters: decoding comes before the general conversion, and a dedicated encoder runs
    // last. JPEG XL to JPEG gives decodeJXL, convert, encodeJPEG; PNG to WebP gives convert alone.
    if (state.format == ImageFormat::jxl)
        steps.push_back(ExecutionStep::decodeJXL());
    steps.push_back(ExecutionStep::convert(parameters));
    if (parameters.format == OutputImageFormat::jxl)
        steps.push_back(ExecutionStep::encodeJXL(
            JPEGXLEncoding{parameters.jxlQuality, parameters.jxlLossless, parameters.jxlEffort}));
    else if (parameters.format == OutputImageFormat::jpeg)
        steps.push_back(ExecutionStep::encodeJPEG(parameters));
    return ActionOutcome::applied(std::move(next), std::move(warnings), std::move(steps));
}

} // namespace quorvelle
