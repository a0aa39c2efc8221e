#pragma once

#include "execution/engine/PerFileRun.h"
#include "execution/operations/PlannedOperation.h"

#include <QStringList>

namespace quorvelle {

// Re-encodes the JPEG the ImageMagick operation before it prepared, with the step's settings.
OperationOutcome runMozJPEGOperation(FileRun& run, const PlannedOperation::MozJPEG& operation);

// cjpeg's arguments: quality, optional full colour, progressive or baseline, output, input last.
QStringList cjpegArguments(const ConvertParameters& parameters, const QString& input, const QString& output);

} // namespace quorvelle
