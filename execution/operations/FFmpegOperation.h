#pragma once

#include "execution/engine/PerFileRun.h"
#include "execution/operations/PlannedOperation.h"

namespace quorvelle {

// One ffmpeg run converting the video or audio into the next artifact, with live progress when it
// reads the source itself. For an animated GIF the artifact is the frames folder gifski encodes next.
OperationOutcome runFFmpegOperation(FileRun& run, const PlannedOperation::FFmpeg& operation);

// How much of the file's progress the ffmpeg run covers: an animated GIF's encode follows it.
double ffmpegProgressWeight(const FFmpegJob& job);

} // namespace quorvelle
