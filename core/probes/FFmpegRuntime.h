#pragma once

extern "C" {
#include <libavformat/avformat.h>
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

} // namespace quorvelle
