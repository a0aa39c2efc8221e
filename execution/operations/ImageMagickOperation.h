#pragma once

#include "execution/engine/PerFileRun.h"
#include "execution/operations/PlannedOperation.h"

namespace quorvelle {

// One `magick` run for a group of resize and convert steps, writing the next artifact.
OperationOutcome runImageMagickOperation(FileRun& run, const PlannedOperation::ImageMagick& operation);

// Whether ImageMagick would read more than the file itself from this path (brackets select frames,
// glob characters expand) or the path cannot be passed as text; such a source is read
// through a copy named `imageMagickSafeCopyName`.
bool needsImageMagickSafeCopy(const std::filesystem::path& source);
// "input." + the extension, or "input" when the extension is empty or itself unsafe.
std::filesystem::path imageMagickSafeCopyName(const QString& extension);

} // namespace quorvelle
