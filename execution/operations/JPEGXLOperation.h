#pragma once

#include "execution/engine/PerFileRun.h"
#include "execution/operations/PlannedOperation.h"

#include <QStringList>

namespace quorvelle {

// cjxl: encodes the PNG the ImageMagick operation before it prepared into the delivered JPEG XL.
OperationOutcome runEncodeJXLOperation(FileRun& run, const PlannedOperation::EncodeJXL& operation);

// djxl: decodes a JPEG XL image (the source in place, or the current output) into a PNG artifact.
OperationOutcome runDecodeJXLOperation(FileRun& run, const PlannedOperation::DecodeJXL& operation);

QStringList cjxlArguments(const JPEGXLEncoding& encoding, const QString& input, const QString& output);
QStringList djxlArguments(const QString& input, const QString& output);

} // namespace quorvelle
