#include "core/probes/MediaProbe.h"

#include "core/probes/FFmpegRuntime.h"

#include <QHashFunctions>
#include <chrono>
#include <cmath>
#include <memory>
#include <string_view>
#include <sys/stat.h>

extern "C" {
#include <libavutil/display.h>
}

namespace quorvelle {

namespace {

// Enough for the headers of any ordinary container, and a cap on what a hostile file can make us read.
constexpr int64_t probeSizeBytes = 2 * 1024 * 1024;
constexpr int64_t analyzeDurationMicroseconds = 2 * AV_TIME_BASE;
constexpr std::chrono::seconds probeTimeLimit{20};

// A probe that still runs after the limit is abandoned, so no file can hold a probe forever.
int interruptAfterDeadline(void* opaque) {
    const auto* deadline = static_cast<const std::chrono::steady_clock::time_point*>(opaque);
    return std::chrono::steady_clock::now() > *deadline ? 1 : 0;
}

class FormatContextRelease {
public:
    explicit FormatContextRelease(const FFmpegCalls* ffmpeg = nullptr) : m_ffmpeg(ffmpeg) {}
    void operator()(AVFormatContext* context) const { m_ffmpeg->formatCloseInput(&context); }

private:
    const FFmpegCalls* m_ffmpeg;
};
using FormatContextPointer = std::unique_ptr<AVFormatContext, FormatContextRelease>;

class OpenedMedia {
public:
    explicit OpenedMedia(const std::filesystem::path& path)
        : m_deadline(std::chrono::steady_clock::now() + probeTimeLimit) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            return;
        m_ffmpeg = startedFFmpeg();
        if (!m_ffmpeg)
            return;
        AVFormatContext* context = m_ffmpeg->formatAllocContext();
        if (!context)
            return;
        context->interrupt_callback = {interruptAfterDeadline, &m_deadline};
        AVDictionary* options = nullptr;
        m_ffmpeg->dictSetInt(&options, "probesize", probeSizeBytes, 0);
        m_ffmpeg->dictSetInt(&options, "analyzeduration", analyzeDurationMicroseconds, 0);
        // A playlist or reference file must not make the probe open anything but local files.
        m_ffmpeg->dictSet(&options, "protocol_whitelist", "file", 0);
        // On failure avformat_open_input frees the context itself.
        const int opened = m_ffmpeg->formatOpenInput(&context, path.c_str(), nullptr, &options);
        m_ffmpeg->dictFree(&options);
        if (opened < 0)
            return;
        m_context = FormatContextPointer(context, FormatContextRelease(m_ffmpeg));
        // A still image (the image2 demuxer and its "_pipe" sniffers) is a picture, not a movie.
        const std::string_view demuxer = context->iformat->name;
        if (demuxer == "image2" || demuxer.ends_with("_pipe") ||
            m_ffmpeg->formatFindStreamInfo(context, nullptr) < 0)
            m_context.reset();
    }

    AVFormatContext* context() const { return m_context.get(); }
    const FFmpegCalls& ffmpeg() const { return *m_ffmpeg; } // only once opened

    std::optional<double> duration() const {
        const int64_t value = m_context->duration;
        if (value == AV_NOPTS_VALUE || value <= 0)
            return std::nullopt;
        const double seconds = static_cast<double>(value) / AV_TIME_BASE;
        if (!std::isfinite(seconds))
            return std::nullopt;
        return seconds;
    }

private:
    std::chrono::steady_clock::time_point m_deadline;
    const FFmpegCalls* m_ffmpeg = nullptr;
    FormatContextPointer m_context;
};

bool isVideoTrack(const AVStream* stream) {
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
           (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0;
}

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
    const auto* matrix = reinterpret_cast<const int32_t*>(data);
    constexpr double unit = 65536.0;
    return {matrix[0] / unit, matrix[1] / unit, matrix[3] / unit, matrix[4] / unit};
}

} // namespace

std::size_t qHash(const VideoProbeResult& result, std::size_t seed) {
    const PixelSize size = result.pixelSize.value_or(PixelSize{-1, -1});
    return qHashMulti(seed, size.width, size.height, result.duration.value_or(-1.0), result.hasAudio,
                      result.sizeIsStored);
}

std::size_t qHash(const AudioProbeResult& result, std::size_t seed) {
    return qHashMulti(seed, result.duration.value_or(-1.0));
}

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
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            result.hasAudio = true;
            continue;
        }
        if (!isVideoTrack(stream))
            continue;
        hasVideoTrack = true;
        if (result.pixelSize)
            continue;
        const AVCodecParameters* codec = stream->codecpar;
        // The natural size: the coded size with the sample aspect ratio applied to the width.
        const AVRational aspect = media.ffmpeg().guessSampleAspectRatio(context, stream, nullptr);
        const double widthScale = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
        const double naturalWidth = codec->width * widthScale;
        const double naturalHeight = codec->height;
        result.pixelSize =
            transformedDisplaySize(naturalWidth, naturalHeight, displayTransform(media.ffmpeg(), stream));
        if (codec->width > 0 && codec->height > 0) {
            const std::optional<std::int64_t> width = roundedSide(naturalWidth);
            const std::optional<std::int64_t> height = roundedSide(naturalHeight);
            if (width && height)
                stored = codec->width == *width && codec->height == *height;
        }
    }
    if (!hasVideoTrack)
        return std::nullopt;
    result.duration = media.duration();
    result.sizeIsStored = result.pixelSize.has_value() && stored;
    return result;
}

std::optional<AudioProbeResult> probeAudio(const std::filesystem::path& path) {
    const OpenedMedia media(path);
    AVFormatContext* context = media.context();
    if (!context)
        return std::nullopt;
    bool hasAudioTrack = false;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        hasAudioTrack = hasAudioTrack || context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO;
    if (!hasAudioTrack)
        return std::nullopt;
    return AudioProbeResult{media.duration()};
}

} // namespace quorvelle
