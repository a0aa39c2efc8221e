#pragma once

#include "execution/engine/PerFileRun.h"
#include "execution/operations/PlannedOperation.h"

namespace quorvelle {

// gifski encodes the frames the ffmpeg operation before it wrote into the animated GIF; the frames
// folder is removed once the GIF has passed its check.
OperationOutcome runGifskiOperation(FileRun& run, const PlannedOperation::Gifski& operation);

} // namespace quorvelle
