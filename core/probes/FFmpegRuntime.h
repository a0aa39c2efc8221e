#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace quorvelle {

// The FFmpeg calls the media probes make. libavformat, with the codec libraries it brings (well over a
// hundred in all), is opened when a video or audio file is first probed, so other runs never load it.
struct FFmpegCalls {
    decltype(&::avformat_alloc_context) formatAllocContext;
    decltype(&::avformat_open_input) formatOpenInput;
    decltype(&::avformat_find_stream_info) formatFindStreamInfo;
    decltype(&::avformat_close_input) formatCloseInput;
    decltype(&::av_guess_sample_aspect_ratio) guessSampleAspectRatio;
    decltype(&::av_stream_get_side_data) streamGetSideData;
    decltype(&::av_dict_set) dictSet;
    decltype(&::av_dict_set_int) dictSetInt;
    decltype(&::av_dict_free) dictFree;
    decltype(&::av_log_set_level) logSetLevel;
};

// Opens FFmpeg once per process, safely under concurrent first use, with its log silenced (probes
// never log). Null when it cannot be loaded.
const FFmpegCalls* startedFFmpeg();

// The further calls that decode a video frame into RGBA pixels (thumbnails): libavcodec, which
// libavformat has already brought in, and libswscale, opened with the first thumbnail of a video.
struct FFmpegFrameCalls {
    decltype(&::av_find_best_stream) findBestStream;
    decltype(&::av_read_frame) readFrame;
    decltype(&::av_seek_frame) seekFrame;
    decltype(&::avcodec_find_decoder) findDecoder;
    decltype(&::avcodec_alloc_context3) codecAllocContext;
    decltype(&::avcodec_parameters_to_context) parametersToContext;
    decltype(&::avcodec_open2) codecOpen;
    decltype(&::avcodec_free_context) codecFreeContext;
    decltype(&::avcodec_send_packet) sendPacket;
    decltype(&::avcodec_receive_frame) receiveFrame;
    decltype(&::av_packet_alloc) packetAlloc;
    decltype(&::av_packet_free) packetFree;
    decltype(&::av_packet_unref) packetUnref;
    decltype(&::av_frame_alloc) frameAlloc;
    decltype(&::av_frame_free) frameFree;
    decltype(&::av_display_rotation_get) displayRotationGet;
    decltype(&::sws_getContext) scaleGetContext;
    decltype(&::sws_scale) scale;
    decltype(&::sws_freeContext) scaleFreeContext;
};

// Null when FFmpeg or one of those libraries cannot be loaded.
const FFmpegFrameCalls* startedFFmpegFrames();

} // namespace quorvelle
