#pragma once

#include "core/files/ImageFormat.h"
#include "core/steps/StripMetadataParameters.h"
#include "execution/process/ProcessRunning.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace quorvelle {

// The in-place strip: with `removeAll`, "-all=" and then the tags to keep copied back from the file as
// it was ("-tagsfromfile", "@", ...); otherwise the chosen categories' tags. A TIFF (the file's format,
// when known) also has the removable tags of its main image directory cleared by name, as far as the
// categories removed cover them. Then "-overwrite_original" and the path. Default tool environment,
// no working folder.
ToolInvocation exifToolStripInvocation(const QString& exifToolExecutable, const QString& filePath,
                                       const StripMetadataParameters& parameters, bool preserveOrientation,
                                       std::optional<ImageFormat> format = std::nullopt);

// One sentence for a failed strip run, from its error output and any additional output: a known
// phrase's sentence, else ExifTool's own error line (redacted and shortened), else the exit status.
QString exifToolErrorMessage(std::int32_t exitStatus, const QString& standardError,
                             const QString& additionalOutput = {});

} // namespace quorvelle
