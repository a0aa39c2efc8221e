/*
 * Opens the FFmpeg libraries at run time and hands out two tables of function pointers, one for
 * probing and one for decoding frames. Each table is built on first request and kept in a
 * function-local static. The frame table depends on the probing one: startedFFmpegFrames() goes
 * through startedFFmpeg() first, which also quiets the log.
 */
#include "core/probes/FFmpegRuntime.h"

#include "core/probes/SharedLibrary.h"

#include <optional>

namespace quorvelle {

namespace {

std::optional<FFmpegCalls> openFFmpeg() {
    const std::optional<SharedLibrary> format = SharedLibrary::open(QUORVELLE_LIBAVFORMAT_NAME);
    const std::optional<SharedLibrary> util = SharedLibrary::open(QUORVELLE_LIBAVUTIL_NAME);
    if (!format || !util)
        return std::nullopt;
    FFmpegCalls c{};
    // The chain stops at the first symbol that does not resolve, and a table with gaps is dropped
    // whole, so callers need not check single pointers.
    const bool resolved =
        format->resolve(c.formatAllocContext, "avformat_alloc_context") &&
        format->resolve(c.formatOpenInput, "avformat_open_input") &&
        format->resolve(c.formatFindStreamInfo, "avformat_find_stream_info") &&
        format->resolve(c.formatCloseInput, "avformat_close_input") &&
        format->resolve(c.guessSampleAspectRatio, "av_guess_sample_aspect_ratio") &&
        format->resolve(c.streamGetSideData, "av_stream_get_side_data") &&
        util->resolve(c.dictSet, "av_dict_set") && util->resolve(c.dictSetInt, "av_dict_set_int") &&
        util->resolve(c.dictFree, "av_dict_free") && util->resolve(c.logSetLevel, "av_log_set_level");
    if (!resolved)
        return std::nullopt;
    // The level is global to libavutil, so this one call quiets the frame calls too, and it runs
    // before a caller gets the table.
    c.logSetLevel(AV_LOG_QUIET);
    return c;
}

std::optional<FFmpegFrameCalls> openFFmpegFrames() {
    // libavformat is needed here as well, because finding streams, reading packets and seeking
    // live in it, not in the codec library.
    const std::optional<SharedLibrary> format = SharedLibrary::open(QUORVELLE_LIBAVFORMAT_NAME);
    const std::optional<SharedLibrary> codec = SharedLibrary::open(QUORVELLE_LIBAVCODEC_NAME);
    const std::optional<SharedLibrary> util = SharedLibrary::open(QUORVELLE_LIBAVUTIL_NAME);
    const std::optional<SharedLibrary> scale = SharedLibrary::open(QUORVELLE_LIBSWSCALE_NAME);
    if (!format || !codec || !util || !scale)
        return std::nullopt;
    FFmpegFrameCalls c{};
    const bool resolved =
        format->resolve(c.findBestStream, "av_find_best_stream") &&
        format->resolve(c.readFrame, "av_read_frame") && format->resolve(c.seekFrame, "av_seek_frame") &&
        codec->resolve(c.findDecoder, "avcodec_find_decoder") &&
        codec->resolve(c.codecAllocContext, "avcodec_alloc_context3") &&
        codec->resolve(c.parametersToContext, "avcodec_parameters_to_context") &&
        codec->resolve(c.codecOpen, "avcodec_open2") &&
        codec->resolve(c.codecFreeContext, "avcodec_free_context") &&
        codec->resolve(c.sendPacket, "avcodec_send_packet") &&
        codec->resolve(c.receiveFrame, "avcodec_receive_frame") &&
        codec->resolve(c.packetAlloc, "av_packet_alloc") && codec->resolve(c.packetFree, "av_packet_free") &&
        codec->resolve(c.packetUnref, "av_packet_unref") && util->resolve(c.frameAlloc, "av_frame_alloc") &&
        util->resolve(c.frameFree, "av_frame_free") &&
        util->resolve(c.displayRotationGet, "av_display_rotation_get") &&
        scale->resolve(c.scaleGetContext, "sws_getContext") && scale->resolve(c.scale, "sws_scale") &&
        scale->resolve(c.scaleFreeContext, "sws_freeContext");
    if (!resolved)
        return std::nullopt;
    return c;
}

} // namespace

const FFmpegFrameCalls* startedFFmpegFrames() {
    // Comes before the static, so when the basic calls are missing the codec and scaling libraries
    // are not opened from here.
    if (!startedFFmpeg())
        return nullptr;
    static const std::optional<FFmpegFrameCalls> calls = openFFmpegFrames();
    return calls ? &*calls : nullptr;
}

const FFmpegCalls* startedFFmpeg() {
    // C++ runs this initialiser once and makes concurrent callers wait. An empty result is kept
    // too, so later calls return null without another try.
    static const std::optional<FFmpegCalls> calls = openFFmpeg();
    return calls ? &*calls : nullptr;
}

} // namespace quorvelle
