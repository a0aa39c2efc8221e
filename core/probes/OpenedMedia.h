#pragma once

#include "core/probes/FFmpegRuntime.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvelle {

// A video or audio file opened by libavformat with its streams read, for the probes and thumbnails:
// only a regular file, only local files behind it (a playlist cannot reach anything else), a bounded
// amount read for the stream headers, and abandoned after a time limit or when stopped, so no file
// can hold a reader forever. A still image (the image2 demuxers) is not opened.
class OpenedMedia {
public:
    explicit OpenedMedia(const std::filesystem::path& path, std::stop_token stop = {});
    ~OpenedMedia();
    OpenedMedia(const OpenedMedia&) = delete;
    OpenedMedia& operator=(const OpenedMedia&) = delete;

    // Null when the file could not be opened as media.
    AVFormatContext* context() const { return m_context.get(); }
    const FFmpegCalls& ffmpeg() const { return *m_ffmpeg; } // only once opened
    std::optional<double> duration() const;

private:
    struct ContextRelease {
        const FFmpegCalls* ffmpeg;
        void operator()(AVFormatContext* context) const { ffmpeg->formatCloseInput(&context); }
    };
    struct Interrupt {
        std::chrono::steady_clock::time_point deadline;
        std::stop_token stop;
    };

    Interrupt m_interrupt;
    const FFmpegCalls* m_ffmpeg = nullptr;
    std::unique_ptr<AVFormatContext, ContextRelease> m_context;
};

} // namespace quorvelle
