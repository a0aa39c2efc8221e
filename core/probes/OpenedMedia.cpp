/*
 * Opens a media file with libavformat under limits on bytes, analysed time and elapsed time, and
 * keeps the context only if its streams could be read. Each early return in the constructor leaves
 * the context null, which callers must test before using the other methods.
 */
#include "core/probes/OpenedMedia.h"

#include <cmath>
#include <string_view>
#include <sys/stat.h>

namespace quorvelle {

namespace {

// Enough for the headers of any ordinary container, and a cap on what a hostile file can make us read.
constexpr int64_t probeSizeBytes = 2 * 1024 * 1024;
// AV_TIME_BASE is the number of units in a second, so this is two seconds of media.
constexpr int64_t analyzeDurationMicroseconds = 2 * AV_TIME_BASE;
constexpr std::chrono::seconds readTimeLimit{20};

} // namespace

// The deadline is set once and covers the object's whole life, including reads made later through
// the context. The callback holds the address of m_interrupt, which therefore must not move and is
// declared before m_context so that it outlives it.
OpenedMedia::OpenedMedia(const std::filesystem::path& path, std::stop_token stop)
    : m_interrupt{std::chrono::steady_clock::now() + readTimeLimit, std::move(stop)} {
    struct stat status {};
    // Tested before opening, because opening a pipe could block.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    m_ffmpeg = startedFFmpeg();
    if (!m_ffmpeg)
        return;
    AVFormatContext* context = m_ffmpeg->formatAllocContext();
    if (!context)
        return;
    // FFmpeg polls this during blocking work; 1 makes it give up.
    context->interrupt_callback = {[](void* opaque) {
                                       const auto* interrupt = static_cast<const Interrupt*>(opaque);
                                       return interrupt->stop.stop_requested() ||
                                                      std::chrono::steady_clock::now() > interrupt->deadline
                                                  ? 1
                                                  : 0;
                                   },
                                   &m_interrupt};
    AVDictionary* options = nullptr;
    m_ffmpeg->dictSetInt(&options, "probesize", probeSizeBytes, 0);
    m_ffmpeg->dictSetInt(&options, "analyzeduration", analyzeDurationMicroseconds, 0);
    m_ffmpeg->dictSet(&options, "protocol_whitelist", "file", 0);
    // On failure avformat_open_input frees the context itself.
    const int opened = m_ffmpeg->formatOpenInput(&context, path.c_str(), nullptr, &options);
    // The open call leaves the options it did not use in the dictionary, so it is freed on success
    // and failure alike.
    m_ffmpeg->dictFree(&options);
    if (opened < 0)
        return;
    // Ownership is taken only now: had the pointer held the context earlier, a failed open would
    // free it twice.
    m_context = decltype(m_context)(context, ContextRelease{m_ffmpeg});
    // A still image (the image2 demuxer and its "_pipe" sniffers) is a picture, not a movie.
    const std::string_view demuxer = context->iformat->name;
    // Images are rejected before the costlier stream analysis. The reset closes the file and makes
    // context() null.
    if (demuxer == "image2" || demuxer.ends_with("_pipe") ||
        m_ffmpeg->formatFindStreamInfo(context, nullptr) < 0)
        m_context.reset();
}

OpenedMedia::~OpenedMedia() = default;

// Needs an opened context. A stored value of 90,500,000 gives 90.5 seconds.
std::optional<double> OpenedMedia::duration() const {
    const int64_t value = m_context->duration;
    if (value == AV_NOPTS_VALUE || value <= 0)
        return std::nullopt;
    const double seconds = static_cast<double>(value) / AV_TIME_BASE;
    if (!std::isfinite(seconds))
        return std::nullopt;
    return seconds;
}

} // namespace quorvelle
