/*
 * Decides from the format in the file state whether an image can be optimized and which tool step
 * to emit. JPEG and PNG each get one execution step carrying the unchanged parameters; other
 * formats are skipped as unsupported.
 */
#include "core/steps/OptimizeImageStep.h"

namespace quorvelle {

ActionOutcome OptimizeImageStep::apply(const Parameters& parameters, const VirtualFileState& state,
                                       const PreviewContext&) {
    using Kind = ActionSkip::Kind;
    VirtualFileState next = state;
    // Optimizing changes the size by an amount unknown here, so the old exact count must not reach
    // later steps.
    next.exactByteCount.reset();
    // The quality range matters only in smallerFile mode: there 0 or 101 is a problem, while
    // lossless mode accepts either.
    if (state.format == ImageFormat::jpeg) {
        if (parameters.mode == OptimizeMode::smallerFile &&
            (parameters.jpegMaxQuality < 1 || parameters.jpegMaxQuality > 100))
            return ActionOutcome::skipped(
                QStringLiteral("The selected JPEG quality (%1) is invalid. Choose 1–100.")
                    .arg(parameters.jpegMaxQuality),
                Kind::problem);
        return ActionOutcome::applied(std::move(next), {}, {ExecutionStep::optimizeJPEG(parameters)});
    }
    if (state.format == ImageFormat::png) {
        std::vector<PipelineWarning> warnings;
        // Only a warning, because the PNG is still optimized.
        if (parameters.mode == OptimizeMode::smallerFile)
            warnings.push_back({QStringLiteral("PNG optimization is always lossless; the Smaller File "
                                               "quality setting applies to JPEG only.")});
        return ActionOutcome::applied(std::move(next), std::move(warnings),
                                      {ExecutionStep::optimizePNG(parameters)});
    }
    return ActionOutcome::skipped(QStringLiteral("Optimize Image currently supports JPEG and PNG."),
                                  Kind::unsupportedInput);
}

} // namespace quorvelle
