#pragma once

#include "execution/engine/PerFileRun.h"
#include "execution/operations/PlannedOperation.h"

namespace quorvelle {

// ExifTool strips metadata in place from the working file (a copy when it is the first operation).
OperationOutcome runExifToolOperation(FileRun& run, const PlannedOperation::ExifTool& operation);

// The strip invocation for this working file. ExifTool refuses to write a bare JPEG XL codestream
// (what cjxl writes) unless told to ignore minor errors, so JPEG XL files, and only those, get "-m";
// the probed format also tells the adapter whether the file is a TIFF.
ToolInvocation exifToolStripInvocationFor(const QString& exifTool, const std::filesystem::path& workingFile,
                                          const PlannedOperation::ExifTool& operation);

} // namespace quorvelle
