/*
 * Builds the ffmpeg command line for a video or audio conversion and turns a failed run's error
 * output into one sentence. arguments() picks the builder by what the variant holds, and both
 * builders start from the same prefix. Codec, filter and map options stand between the input and
 * the output path, because ffmpeg applies them to the next output named. The GIF preset differs
 * from the rest: it fills a folder with PNG frames, which gifski encodes in a second run.
 */
#include "execution/adapters/FFmpegJob.h"

#include "core/steps/GIFEncoding.h"
#include "core/steps/ToolID.h"
#include "execution/adapters/ErrorPhrases.h"
#include "execution/adapters/GifskiAdapter.h"

namespace quorvelle {

namespace {

QString fileURL(const QString& path) {
    return QStringLiteral("file:") + path;
}

// -nostdin keeps ffmpeg from reading keys, and -n makes it fail rather than overwrite an existing
// output. The whitelist stands before -i so that it also covers whatever the input opens in turn:
// a playlist that names a network address fails. -progress writes its key=value lines to standard
// output, apart from the error text on standard error.
QStringList commonPrefix(const QString& inputPath) {
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-n"),
            QStringLiteral("-loglevel"),    QStringLiteral("error"),    QStringLiteral("-protocol_whitelist"),
            QStringLiteral("file"),         QStringLiteral("-i"),       fileURL(inputPath),
            QStringLiteral("-progress"),    QStringLiteral("pipe:1"),   QStringLiteral("-nostats")};
}

// The image sequence muxer reads "%" in the whole path as a pattern, so the folder's own are doubled.
QString framesOutput(const QString& framesFolder) {
    QString folder = framesFolder;
    // Doubling comes before the pattern is appended, so the pattern's own %06d keeps its meaning:
    // the folder /tmp/50% gives file:/tmp/50%%/frame-%06d.png.
    folder.replace(QLatin1Char('%'), QLatin1String("%%"));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return fileURL(folder + QLatin1String(GIFFrames::fileNamePattern));
}

} // namespace

QString FFmpegJob::outputExtension() const {
    if (const auto* video = std::get_if<ConvertVideoParameters>(&parameters)) {
        // A preset without a case here would fall through to the std::get below, which throws for
        // a video job.
        switch (video->preset) {
        case VideoPreset::webMP4:
        case VideoPreset::smallerMP4:
            return QStringLiteral("mp4");
        case VideoPreset::audioOnly:
            return QStringLiteral("m4a");
        case VideoPreset::gif:
            return QStringLiteral("frames");
        }
    }
    return fileExtension(std::get<ConvertAudioParameters>(parameters).format);
}

QString FFmpegJob::scaleFilter(std::optional<std::int64_t> longSide) {
    // Without a bound each side is rounded down to an even number, so 853x481 becomes 852x480;
    // libx264 refuses odd sides with yuv420p.
    if (!longSide)
        return QStringLiteral("scale='trunc(iw/2)*2':'trunc(ih/2)*2'");
    // The box is first clamped to the source's own size, so a small video isn't enlarged. With a
    // bound of 1280, 1920x1080 gives the box 1280x1080 and comes out at 1280x720, while 640x360
    // stays as it is. The quotes keep the comma inside min() from ending the filter. Both forms
    // end within the scale filter's options, so a caller can append more after a colon.
    const QString bound = QString::number(*longSide);
    return QStringLiteral("scale='min(iw,%1)':'min(ih,%1)'").arg(bound) +
           QStringLiteral(":force_original_aspect_ratio=decrease:force_divisible_by=2");
}

QStringList FFmpegJob::videoArguments(const QString& inputPath, const QString& outputPath,
                                      const ConvertVideoParameters& parameters) {
    QStringList arguments = commonPrefix(inputPath);
    switch (parameters.preset) {
    case VideoPreset::webMP4:
    case VideoPreset::smallerMP4: {
        const bool web = parameters.preset == VideoPreset::webMP4;
        arguments << QStringLiteral("-map") << QStringLiteral("0:v:0");
        // The trailing "?" makes the sound optional, so a silent video still converts.
        if (parameters.keepAudio)
            arguments << QStringLiteral("-map") << QStringLiteral("0:a:0?");
        // A higher -crf gives a smaller file at lower quality. +faststart moves the index to the
        // front, so playback can begin before the whole file has arrived.
        arguments << QStringLiteral("-vf") << scaleFilter(parameters.maxLongSide()) << QStringLiteral("-c:v")
                  << QStringLiteral("libx264") << QStringLiteral("-preset")
                  << (web ? QStringLiteral("medium") : QStringLiteral("slow")) << QStringLiteral("-crf")
                  << (web ? QStringLiteral("23") : QStringLiteral("28")) << QStringLiteral("-pix_fmt")
                  << QStringLiteral("yuv420p") << QStringLiteral("-movflags") << QStringLiteral("+faststart");
        if (parameters.keepAudio)
            arguments << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
                      << (web ? QStringLiteral("128k") : QStringLiteral("96k"));
        else
            arguments << QStringLiteral("-an");
        arguments << fileURL(outputPath);
        break;
    }
    case VideoPreset::audioOnly:
        // This map has no "?", so a source without sound fails with the "matches no streams" text
        // that ffmpegErrorMessage looks for.
        arguments << QStringLiteral("-map") << QStringLiteral("0:a:0") << QStringLiteral("-vn")
                  << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-b:a")
                  << QStringLiteral("192k") << fileURL(outputPath);
        break;
    case VideoPreset::gif:
        // fps runs before scale, so dropped frames are never scaled. The rate and the long side
        // pass through the same bounding functions as in gifskiOptionArguments, which keeps the
        // two runs in step when they are given equal values.
        arguments << QStringLiteral("-map") << QStringLiteral("0:v:0") << QStringLiteral("-an")
                  << QStringLiteral("-vf")
                  << QStringLiteral("fps=%1,").arg(GIFEncoding::boundedFrameRate(parameters.gifFrameRate)) +
                         scaleFilter(GIFEncoding::boundedLongSide(parameters.gifLongSide)) +
                         QStringLiteral(":flags=lanczos")
                  << QStringLiteral("-c:v") << QStringLiteral("png") << QStringLiteral("-pix_fmt")
                  << QStringLiteral("rgb24") << QStringLiteral("-f") << QStringLiteral("image2")
                  << framesOutput(outputPath);
        break;
    }
    return arguments;
}

QStringList FFmpegJob::audioArguments(const QString& inputPath, const QString& outputPath,
                                      const ConvertAudioParameters& parameters) {
    QStringList arguments = commonPrefix(inputPath);
    // No container is named: ffmpeg takes it from the output path's extension, so
    // outputExtension() has to suit the codec chosen below.
    arguments << QStringLiteral("-map") << QStringLiteral("0:a:0") << QStringLiteral("-vn")
              << QStringLiteral("-c:a");
    switch (parameters.format) {
    case AudioFormat::mp3:
        arguments << QStringLiteral("libmp3lame");
        break;
    case AudioFormat::aac:
        arguments << QStringLiteral("aac");
        break;
    case AudioFormat::wav:
        arguments << QStringLiteral("pcm_s16le");
        break;
    case AudioFormat::flac:
        arguments << QStringLiteral("flac");
        break;
    case AudioFormat::opus:
        arguments << QStringLiteral("libopus");
        break;
    }
    // A format that reports no bitrate gets no -b:a at all; 192 becomes "192k".
    if (const std::optional<std::int64_t> bitrate = parameters.bitrateKbps())
        arguments << QStringLiteral("-b:a") << QString::number(*bitrate) + QLatin1Char('k');
    arguments << fileURL(outputPath);
    return arguments;
}

QStringList FFmpegJob::arguments(const QString& inputPath, const QString& outputPath) const {
    if (const auto* video = std::get_if<ConvertVideoParameters>(&parameters))
        return videoArguments(inputPath, outputPath, *video);
    return audioArguments(inputPath, outputPath, std::get<ConvertAudioParameters>(parameters));
}

QString ffmpegErrorMessage(std::int32_t exitStatus, const QString& standardError, bool sourceIsAudio) {
    // The text is lowercased once, so the phrases below must be written in lowercase to match. The
    // first match wins.
    const QString text = standardError.toLower();
    const QString noun = sourceIsAudio ? QStringLiteral("audio file") : QStringLiteral("video");
    const auto has = [&](const char* phrase) { return text.contains(QLatin1String(phrase)); };
    // Both phrases are needed: the second says that a map failed, the first says which one.
    if (has("0:a:0") && has("matches no streams"))
        return QStringLiteral("This file has no sound to keep.");
    if (has("0:v:0") && has("matches no streams"))
        return QStringLiteral("This file has no video picture.");
    if (has("invalid data found") || has("moov atom not found"))
        return QStringLiteral("This %1 is damaged or isn't a format FFmpeg can read.").arg(noun);
    // The demuxer knew the format but the input ended before a first frame (an empty or cut file).
    if (has("failed to read frame size") || has("cannot determine format of input stream") ||
        has("end of file"))
        return QStringLiteral("Couldn't read this %1. It may be damaged or incomplete.").arg(noun);
    if (has("unknown encoder"))
        return QStringLiteral("This FFmpeg build is missing an encoder Quorvelle needs.");
    if (has("no space left"))
        return diskFullSentence();
    if (has("permission denied"))
        return QStringLiteral("FFmpeg could not read the %1 or write the staged file.").arg(noun);
    return unexpectedExitSentence(toolDisplayName(ToolID::ffmpeg), exitStatus);
}

} // namespace quorvelle
