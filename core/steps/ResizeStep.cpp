/*
 * Predicts what a resize does to a file's state and lists the execution steps for it, without
 * touching the file. Unsupported files, invalid settings and oversized results end in a skip; an
 * unreadable size or a changed aspect ratio just adds a warning. The outcome carries the new
 * state, the warnings and the steps together.
 */
#include "core/steps/ResizeStep.h"

namespace quorvelle {

namespace {

// Whether a × b and c × d differ; a product that overflows counts as different.
bool productsDiffer(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
    std::int64_t left = 0;
    std::int64_t right = 0;
    if (__builtin_mul_overflow(a, b, &left) || __builtin_mul_overflow(c, d, &right))
        return true;
    return left != right;
}

} // namespace

ActionOutcome ResizeStep::apply(const Parameters& parameters, const VirtualFileState& state,
                                const PreviewContext&) {
    using Kind = ActionSkip::Kind;
    if (!state.format)
        return ActionOutcome::skipped(QStringLiteral("Resize doesn't support this file type."),
                                      Kind::unsupportedInput);
    // Has to come before predictedSize, which returns exact sizes unclamped.
    if (!parameters.settingsAreValid())
        return ActionOutcome::skipped(QStringLiteral("Resize settings are invalid. Sizes must be from 1 to "
                                                     "1,000,000 px, and a percentage from 1 to %1%.")
                                          .arg(Parameters::maximumPercentage),
                                      Kind::problem);

    std::vector<PipelineWarning> warnings;
    std::optional<PixelSize> newSize;
    if (!state.pixelSize) {
        warnings.push_back(
            {QStringLiteral("Image dimensions could not be read, so the resized size is unknown.")});
    } else {
        const PixelSize source = *state.pixelSize;
        const PixelSize predicted = parameters.predictedSize(source.width, source.height);
        // A side over the limit arrives as 1,000,001: 20,000 px at 10,000% would be 2,000,000 and
        // is clamped to that.
        if (predicted.width > Parameters::maximumPixelSize || predicted.height > Parameters::maximumPixelSize)
            return ActionOutcome::skipped(
                QStringLiteral("Resize would make this image more than 1,000,000 px on a side."),
                Kind::problem);
        // Cross-multiplying compares the ratios without rounding. 4000 × 3000 to 800 × 600 gives
        // 2,400,000 on both sides, so no warning; to 800 × 800 gives 3,200,000 against 2,400,000.
        if (parameters.mode == ResizeMode::exact &&
            productsDiffer(source.width, predicted.height, source.height, predicted.width))
            warnings.push_back(
                {QStringLiteral("Exact Size changes the aspect ratio. The image will be stretched.")});
        newSize = predicted;
    }
    if (state.frameCount && *state.frameCount >= 2)
        warnings.push_back(
            {QStringLiteral("Animated GIF support is limited. Animation may not be preserved.")});

    VirtualFileState next = state;
    next.pixelSize = newSize;
    // The byte count of the input no longer describes the resized output.
    next.exactByteCount.reset();
    // StripMetadataStep reads this flag and then stops asking for the orientation tag to be kept.
    next.orientationNormalized = true;

    std::vector<ExecutionStep> steps;
    if (state.format == ImageFormat::jxl) {
        // A lossless source stays lossless; otherwise the planner picks the encoding.
        std::optional<JPEGXLEncoding> encoding;
        if (state.isLosslessSourceJPEGXL)
            encoding = JPEGXLEncoding{0.75, true, CompressionEffort::balanced};
        // The order matters: the resize works on the decoded image, and its result is then encoded
        // as JPEG XL again.
        steps = {ExecutionStep::decodeJXL(), ExecutionStep::resize(parameters),
                 ExecutionStep::encodeJXL(encoding)};
    } else {
        steps = {ExecutionStep::resize(parameters)};
    }
    return ActionOutcome::applied(std::move(next), std::move(warnings), std::move(steps));
}

} // namespace quorvelle
