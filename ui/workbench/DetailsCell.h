#pragma once

#include "core/plan/PlannedFile.h"
#include "execution/engine/FileProgress.h"
#include "execution/engine/RunFileState.h"
#include "ui/workbench/StyledText.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace quorvelle::ui {

// The "Details" column of a row: the file's progress or status line, else its facts with the planned
// change of pixel size.
struct DetailsCell {
    // Widest first: the first that fits the column is shown, the last when none does. Never empty.
    std::vector<StyledText> variants;
    QString toolTip;
    QString accessibleName; // empty: the shown text is read

    friend bool operator==(const DetailsCell&, const DetailsCell&) = default;
};

DetailsCell detailsCell(const PlannedFile& row, const RunFileState* runState, const FileProgress* progress,
                        const QDateTime& now);

} // namespace quorvelle::ui
