/*
 * Runs one ffmpeg conversion for a file and records its result in the FileRun. The job's
 * parameters decide whether it is a video or an audio conversion, and a video job with the GIF
 * preset yields a folder of frames instead of a single file. Input and output paths are settled
 * first, then the tool runs, with progress forwarded from its standard output where a parser
 * exists. An ordinary output must pass acceptArtifact before its duration is compared with the
 * source's, while frames only have to exist.
 */
#include "execution/operations/FFmpegOperation.h"

#include "core/plan/PlannedFile.h"
#include "core/probes/MediaProbe.h"
#include "core/steps/ConvertAudioStep.h"
#include "core/steps/ConvertVideoStep.h"
#include "execution/adapters/GifskiAdapter.h"
#include "execution/operations/OutputVerification.h"

#include <algorithm>

namespace quorvelle {

namespace fs = std::filesystem;

namespace {

bool writesGIFFrames(const FFmpegJob& job) {
    const auto* video = std::get_if<ConvertVideoParameters>(&job.parameters);
    return video && video->preset == VideoPreset::gif;
}

// Whether the output lasts far less than the source's probed duration: FFmpeg converts what it can
// read of a damaged source and says nothing. Shorter by a tenth, and by a second at least.
bool isFarShorterThanSource(const FileRun& run, const fs::path& output, bool videoJob) {
    const std::optional<double> expected = run.file.input.facts.duration;
    // Without a probed source duration there is nothing to compare with, so the output counts as
    // long enough.
    if (!expected)
        return false;
    std::optional<double> lasts;
    if (videoJob) {
        if (const auto video = probeVideo(output))
            lasts = video->duration;
    } else if (const auto audio = probeAudio(output)) {
        lasts = audio->duration;
    }
    // An output that cannot be probed, or has no duration, is not reported. The one-second floor
    // governs sources under 10 seconds: a 5-second source may lose 1 second, not 0.5. A 60-second
    // source may lose 6, so 55 seconds passes and 53 does not.
    return lasts && *expected - *lasts > std::max(1.0, *expected * 0.1);
}

} // namespace

double ffmpegProgressWeight(const FFmpegJob& job) {
    return writesGIFFrames(job) ? 0.6 : 1.0;
}

OperationOutcome runFFmpegOperation(FileRun& run, const PlannedOperation::FFmpeg& operation) {
    const FFmpegJob& job = operation.job;
    const bool videoJob = std::holds_alternative<ConvertVideoParameters>(job.parameters);
    const auto ffmpeg = run.executable(ToolID::ffmpeg, videoJob ? ConvertVideoStep::displayName
                                                                : ConvertAudioStep::displayName);
    if (!ffmpeg)
        return ffmpeg.error();
    // Read before this run's own output becomes currentOutput further down.
    const bool readsSource = !run.currentOutput;
    const auto nameable = run.currentOutputOrNameableSource();
    if (!nameable)
        return nameable.error();
    const fs::path input = *nameable;
    const fs::path output = run.nextArtifact(job.outputExtension());
    const bool frames = writesGIFFrames(job);
    // The frames folder has to exist before ffmpeg starts writing into it.
    if (frames)
        if (auto made = GIFFrames::createFolder(output); !made)
            return FileRun::preparationFailed(made.error().description);

    const bool sourceIsAudio = run.file.input.fileKind.is<FileKind::Audio>();
    ToolRun tool;
    tool.invocation = {*ffmpeg, job.arguments(FileRun::argument(input), FileRun::argument(output)),
                       ToolInvocation::defaultEnvironment(), std::nullopt};
    tool.toolName = "FFmpeg";
    tool.tool = ToolID::ffmpeg;
    tool.errorSentence = [sourceIsAudio](std::int32_t status, const QString& standardError) {
        return ffmpegErrorMessage(status, standardError, sourceIsAudio);
    };

    // Only the source's probed duration tells how far ffmpeg is; an earlier artifact's is unknown.
    std::shared_ptr<FFmpegProgressParser> parser;
    if (readsSource)
        parser = FFmpegProgressParser::make(run.file.input.facts.duration);
    // With no parser the conversion still runs, only without progress events.
    if (parser) {
        // Held by shared pointers, so every copy of the handler advances the same parser and
        // throttle. The event handler is captured by reference and must outlive the tool run.
        auto throttle = std::make_shared<ProgressThrottle>();
        const double weight = ffmpegProgressWeight(job);
        const ExecutionEventHandler& handler = run.eventHandler();
        const QUuid fileID = run.file.input.id;
        // The progress records are on standard output; error lines must not split or garble them.
        tool.outputHandler = [parser, throttle, weight, &handler, fileID](OutputStream stream,
                                                                          const QString& chunk) {
            if (stream == OutputStream::standardOutput)
                forwardFFmpegProgress(chunk, *parser, *throttle, handler, weight, fileID);
        };
    }
    if (ToolRunResult result = run.runTool(tool); result.state)
        return result.state;

    // A folder of frames skips acceptArtifact and the duration check, so currentOutput is set here
    // by hand. A clean exit that left no frames is a failure.
    if (frames) {
        if (GIFFrames::frameFiles(output).isEmpty())
            return RunFileState::failed(
                OutputVerificationFailure{OutputVerificationFailure::NoOutputFile{}}.message(),
                "After FFmpeg step");
        run.currentOutput = output;
        return std::nullopt;
    }
    if (OperationOutcome failed = run.acceptArtifact(output, std::nullopt, std::nullopt, "After FFmpeg step"))
        return failed;
    // A short output is still delivered: the damage is only noted in the stats.
    if (isFarShorterThanSource(run, output, videoJob))
        run.stats.markMediaDamaged();
    return std::nullopt;
}

} // namespace quorvelle
