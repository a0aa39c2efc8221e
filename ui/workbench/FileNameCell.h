#pragma once

#include "core/plan/PlannedFile.h"
#include "execution/engine/RunFileState.h"
#include "ui/kit/Style.h"

#include <QString>
#include <filesystem>
#include <optional>

namespace quorvelle::ui {

// The "File" column of a row: a thumbnail, the input's name and, when the output gets another name,
// an arrow and that name.
struct FileNameCell {
    std::filesystem::path thumbnailPath; // the result once completed, else the source
    QString inputName;
    Tone inputTone = Tone::primary;
    std::optional<QString> outputName; // shown after the arrow; absent when the name stays
    QString toolTip;                   // "in → out" whenever there is an output, also an unchanged name,
                                       // then on a line of its own the source's folder
    QString accessibleName;            // the arrow is read as "becomes"
    std::optional<QString> dragPath;   // the completed result, the only thing a drag offers

    friend bool operator==(const FileNameCell&, const FileNameCell&) = default;
};

FileNameCell fileNameCell(const PlannedFile& row, const RunFileState* runState);

} // namespace quorvelle::ui
