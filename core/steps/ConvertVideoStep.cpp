/*
 * Predicts what a video becomes under the chosen preset and lists the execution steps for it.
 * Unsuitable input is skipped first, then the source size is settled, and finally the preset
 * decides which parts of a new state are filled in. MP4 results remain videos, while audio-only
 * and GIF results carry no video state, so a later video step will not accept them.
 */
#include "core/steps/ConvertVideoStep.h"

#include "core/files/FileClassification.h"
#include "core/steps/VideoScaledSize.h"

namespace quorvelle {

std::set<ToolID> ConvertVideoStep::toolsFor(const Parameters& parameters) {
    if (parameters.preset == VideoPreset::gif)
        return {ToolID::ffmpeg, ToolID::gifski};
    return {ToolID::ffmpeg};
}

ActionOutcome ConvertVideoStep::apply(const Parameters& parameters, const VirtualFileState& state,
                                      const PreviewContext& context) {
    if (!state.video) {
        // Classifies a made-up name carrying the original file's extension, to learn whether the
        // file began as a video.
        const bool sourceWasVideo =
            classifyFileKind(std::nullopt, QStringLiteral("source.") + context.original.fileExtension, false,
                             false)
                .kind.is<FileKind::Video>();
        // Separates a file that an earlier step turned into something else, such as a GIF, from
        // one that was never a video. The first is reported as a problem, the second as
        // unsupported input.
        if (sourceWasVideo)
            return ActionOutcome::skipped(QStringLiteral("This file is no longer a video at this step."),
                                          ActionSkip::Kind::problem);
        return ActionOutcome::skipped(QStringLiteral("Convert Video works on video files."),
                                      ActionSkip::Kind::unsupportedInput);
    }
    const VideoState& video = *state.video;
    if (parameters.preset == VideoPreset::audioOnly && video.hasAudio == false)
        return ActionOutcome::skipped(QStringLiteral("This video has no sound to keep."),
                                      ActionSkip::Kind::problem);

    std::optional<PixelSize> sourceSize;
    // The video's own size is preferred, with the general pixel size as fallback. When the size is
    // marked unpredictable neither is used, and the result's size stays unknown.
    if (video.sizeIsPredictable)
        sourceSize = video.pixelSize ? video.pixelSize : state.pixelSize;
    const auto scaled = [&](std::optional<std::int64_t> bound) -> std::optional<PixelSize> {
        return sourceSize ? scaledVideoSize(*sourceSize, bound) : std::nullopt;
    };

    VirtualFileState next;
    next.stem = state.stem;
    next.orientationNormalized = state.orientationNormalized;
    next.isLosslessSourceJPEGXL = state.isLosslessSourceJPEGXL;
    std::vector<ExecutionStep> steps{ExecutionStep::convertVideo(parameters)};
    switch (parameters.preset) {
    case VideoPreset::webMP4:
    case VideoPreset::smallerMP4: {
        next.fileExtension = QStringLiteral("mp4");
        VideoState converted;
        converted.duration = video.duration;
        // Dropping the sound makes its absence certain. Keeping it passes on the source's value,
        // including unknown.
        converted.hasAudio = parameters.keepAudio ? video.hasAudio : std::optional<bool>(false);
        converted.pixelSize = scaled(longSideBound(parameters.maxSize));
        // A source size that cannot be scaled (none, or a side of zero or less) predicts nothing.
        converted.sizeIsPredictable = converted.pixelSize.has_value();
        next.video = converted;
        next.audio = state.audio;
        break;
    }
    case VideoPreset::audioOnly:
        next.fileExtension = QStringLiteral("m4a");
        next.audio = AudioState{video.duration};
        break;
    case VideoPreset::gif: {
        // The values are bounded again because the parameters may not have come through
        // decodeFromData.
        const GIFEncoding encoding{parameters.gifQuality,
                                   GIFEncoding::boundedFrameRate(parameters.gifFrameRate),
                                   GIFEncoding::boundedLongSide(parameters.gifLongSide)};
        next.fileExtension = fileExtension(ImageFormat::gif);
        next.format = ImageFormat::gif;
        next.audio = state.audio;
        // Uses the bounded long side, so the predicted size matches the one handed to the encoder.
        next.pixelSize = scaled(encoding.longSide);
        // Encoding follows the convertVideo step already in the list, so a GIF takes two steps
        // where the other presets take one.
        steps.push_back(ExecutionStep::encodeGIF(encoding));
        break;
    }
    }
    return ActionOutcome::applied(std::move(next), {}, std::move(steps));
}

} // namespace quorvelle
