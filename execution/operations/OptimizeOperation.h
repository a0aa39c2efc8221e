#pragma once

#include "execution/engine/PerFileRun.h"
#include "execution/operations/PlannedOperation.h"

#include <QStringList>

namespace quorvelle {

// jpegoptim or oxipng rewrites the working file in place; the result must still be the same kind of
// image at the same size. Savings are recorded, and a file that did not shrink is "Already optimized".
OperationOutcome runJPEGOptimOperation(FileRun& run, const PlannedOperation::JPEGOptim& operation);
OperationOutcome runOxiPNGOperation(FileRun& run, const PlannedOperation::OxiPNG& operation);

// oxipng's arguments: the level for the effort, metadata kept, interlacing removed when asked, the path.
QStringList oxiPNGArguments(const OptimizeParameters& parameters, const QString& path);

} // namespace quorvelle
