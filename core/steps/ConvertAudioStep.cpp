/*
 * Predicts the result of converting a file's sound and emits the single execution step that does
 * it. The input may be audio or a video; anything else is skipped with a reason.
 */
#include "core/steps/ConvertAudioStep.h"

namespace quorvelle {

ActionOutcome ConvertAudioStep::apply(const Parameters& parameters, const VirtualFileState& state,
                                      const PreviewContext&) {
    std::optional<double> duration;
    if (state.audio) {
        duration = state.audio->duration;
    } else if (!state.video) {
        return ActionOutcome::skipped(QStringLiteral("Convert Audio works on audio and video files."),
                                      ActionSkip::Kind::unsupportedInput);
    } else if (state.video->hasAudio == false) {
        // Only a known absence of sound stops here. An unset hasAudio is not equal to false, so
        // that video goes on to conversion.
        return ActionOutcome::skipped(QStringLiteral("This video has no sound to convert."),
                                      ActionSkip::Kind::problem);
    } else {
        duration = state.video->duration;
    }

    // Starting from an empty state drops the video part, leaving a plain audio file.
    VirtualFileState next;
    next.stem = state.stem;
    next.orientationNormalized = state.orientationNormalized;
    next.isLosslessSourceJPEGXL = state.isLosslessSourceJPEGXL;
    next.fileExtension = fileExtension(parameters.format);
    next.audio = AudioState{duration};
    return ActionOutcome::applied(std::move(next), {}, {ExecutionStep::convertAudio(parameters)});
}

} // namespace quorvelle
