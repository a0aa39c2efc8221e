#pragma once

#include "execution/process/ToolCatalog.h"

#include <QString>
#include <vector>

namespace quorvelle::ui {

// The tools' names read as a sentence in the user's locale: "ExifTool, ImageMagick, and MozJPEG".
QString toolNamesSentence(const std::vector<ToolID>& tools);

} // namespace quorvelle::ui
