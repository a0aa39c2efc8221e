#pragma once

#include "core/steps/OptimizeParameters.h"
#include "execution/process/ProcessRunning.h"

#include <QString>
#include <cstdint>

namespace quorvelle {

// jpegoptim on the staged JPEG in place: "--strip-none" (metadata is the strip step's business),
// "-m<quality>" in smaller-file mode, "--all-progressive" when asked, then the path. Default tool
// environment, no working folder.
ToolInvocation jpegOptimInvocation(const QString& jpegOptimExecutable, const QString& filePath,
                                   const OptimizeParameters& parameters);

// jpegoptim writes its per-file error lines to standard output, so both streams are read.
QString jpegOptimErrorMessage(std::int32_t exitStatus, const QString& standardError,
                              const QString& standardOutput = {});

QString oxiPNGErrorMessage(std::int32_t exitStatus, const QString& standardError);

} // namespace quorvelle
