#pragma once

#include "execution/engine/PerFileRun.h"
#include "execution/operations/PlannedOperation.h"

#include <QStringList>

namespace quorvelle {

// qpdf rewrites the PDF into a new artifact: every page turned, or streams recompressed. A result that
// cannot be opened or lost pages fails the file; qpdf's warnings (exit 3) only leave a note, and a
// compression that saved nothing goes on with its input.
OperationOutcome runQPDFRotateOperation(FileRun& run, const PlannedOperation::QPDFRotate& operation);
OperationOutcome runQPDFCompressOperation(FileRun& run, const PlannedOperation::QPDFCompress& operation);

QStringList qpdfRotateArguments(PageRotation rotation, const QString& input, const QString& output);
QStringList qpdfCompressArguments(const QString& input, const QString& output);

} // namespace quorvelle
