/*
 * Reads the display size, duration and presence of audio from a media file's stream headers,
 * without decoding frames for output. Both probes open the file through OpenedMedia and must find
 * a context before they use its other methods, which rely on it. For video, the coded size is
 * widened by the sample aspect ratio and then turned by the display matrix.
 */
#include "core/probes/MediaProbe.h"

#include "core/probes/FFmpegRuntime.h"
#include "core/probes/OpenedMedia.h"

#include <QHashFunctions>
#include <cmath>

extern "C" {
#include <libavutil/display.h>
}

namespace quorvelle {

namespace {

// Cover art is stored as a video stream with the attached-picture flag; without this test a song
// with a cover would count as a video.
bool isVideoTrack(const AVStream* stream) {
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

// The sign is dropped because a rotation or mirroring makes a side negative: -1079.5 becomes 1080.
// The upper limit, with the check for NaN and infinity, keeps the conversion to an integer
// defined.
std::optional<std::int64_t> roundedSide(double value) {
    const double rounded = std::round(std::fabs(value)); // halves away from zero
    if (!std::isfinite(rounded) || rounded > 1e15)
        return std::nullopt;
    return static_cast<std::int64_t>(rounded);
}

// The linear part of the stream's display matrix (16.16 fixed point), identity when it has none.
std::array<double, 4> displayTransform(const FFmpegCalls& ffmpeg, const AVStream* stream) {
    size_t size = 0;
    const uint8_t* data = ffmpeg.streamGetSideData(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!data || size < 9 * sizeof(int32_t))
        return {1, 0, 0, 1};
    // The matrix has three rows of three, so the linear part sits at 0, 1, 3 and 4; 2 and 5 belong
    // to the third column. A quarter turn stored as 0, 65536, -65536, 0 gives {0, 1, -1, 0}.
    const auto* matrix = reinterpret_cast<const int32_t*>(data);
    constexpr double unit = 65536.0;
    return {matrix[0] / unit, matrix[1] / unit, matrix[3] / unit, matrix[4] / unit};
}

} // namespace

std::size_t qHash(const VideoProbeResult& result, std::size_t seed) {
    // A probed size has sides of at least 1 and a probed duration is positive, so -1 for an absent
    // value does not coincide with a real one.
    const PixelSize size = result.pixelSize.value_or(PixelSize{-1, -1});
    return qHashMulti(seed, size.width, size.height, result.duration.value_or(-1.0), result.hasAudio,
                      result.sizeIsStored);
}

std::size_t qHash(const AudioProbeResult& result, std::size_t seed) {
    return qHashMulti(seed, result.duration.value_or(-1.0));
}

// With 1920 × 1080 and {0, 1, -1, 0}, the width is -1 · 1080, made 1080, and the height is 1 ·
// 1920, so the result is 1080 × 1920.
std::optional<PixelSize> transformedDisplaySize(double naturalWidth, double naturalHeight,
                                                const std::array<double, 4>& transform) {
    const auto [a, b, c, d] = transform;
    const std::optional<std::int64_t> width = roundedSide(a * naturalWidth + c * naturalHeight);
    const std::optional<std::int64_t> height = roundedSide(b * naturalWidth + d * naturalHeight);
    if (!width || !height || *width < 1 || *height < 1)
        return std::nullopt;
    return PixelSize{*width, *height};
}

std::optional<VideoProbeResult> probeVideo(const std::filesystem::path& path) {
    const OpenedMedia media(path);
    AVFormatContext* context = media.context();
    if (!context)
        return std::nullopt;

    VideoProbeResult result;
    bool hasVideoTrack = false;
    bool stored = false;
    // The loop runs to the last stream even after a size is found, since an audio stream may
    // follow the video.
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            result.hasAudio = true;
            continue;
        }
        if (!isVideoTrack(stream))
            continue;
        hasVideoTrack = true;
        // The first track with a usable size wins. A track without one leaves pixelSize empty, so
        // the next video track gets its turn.
        if (result.pixelSize)
            continue;
        const AVCodecParameters* codec = stream->codecpar;
        // The natural size: the coded size with the sample aspect ratio applied to the width.
        const AVRational aspect = media.ffmpeg().guessSampleAspectRatio(context, stream, nullptr);
        // An unknown aspect ratio counts as square pixels. A 720 × 576 stream with ratio 16:15
        // gets a natural width of 768.
        const double widthScale = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
        const double naturalWidth = codec->width * widthScale;
        const double naturalHeight = codec->height;
        result.pixelSize =
            transformedDisplaySize(naturalWidth, naturalHeight, displayTransform(media.ffmpeg(), stream));
        if (codec->width > 0 && codec->height > 0) {
            const std::optional<std::int64_t> width = roundedSide(naturalWidth);
            const std::optional<std::int64_t> height = roundedSide(naturalHeight);
            // Compared before the display matrix is applied, so rotation alone does not clear it,
            // while the 720 against 768 above does.
            if (width && height)
                stored = codec->width == *width && codec->height == *height;
        }
    }
    if (!hasVideoTrack)
        return std::nullopt;
    result.duration = media.duration();
    // The flag may have been set by a track whose display size was unusable, so it counts only
    // together with a size.
    result.sizeIsStored = result.pixelSize.has_value() && stored;
    return result;
}

std::optional<AudioProbeResult> probeAudio(const std::filesystem::path& path) {
    const OpenedMedia media(path);
    AVFormatContext* context = media.context();
    if (!context)
        return std::nullopt;
    bool hasAudioTrack = false;
    // Unlike the video probe, this needs no more than the presence of a track, so an audio stream
    // inside a movie is enough.
    for (unsigned i = 0; i < context->nb_streams; ++i)
        hasAudioTrack = hasAudioTrack || context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    if (!hasAudioTrack)
        return std::nullopt;
    return AudioProbeResult{media.duration()};
}

} // namespace quorvelle
