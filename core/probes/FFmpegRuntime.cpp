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
    c.logSetLevel(AV_LOG_QUIET);
    return c;
}

} // namespace

const FFmpegCalls* startedFFmpeg() {
    static const std::optional<FFmpegCalls> calls = openFFmpeg();
    return calls ? &*calls : nullptr;
}

} // namespace quorvelle
