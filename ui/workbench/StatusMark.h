#pragma once

#include "core/plan/PlannedFile.h"
#include "execution/engine/FileProgress.h"
#include "execution/engine/RunFileState.h"
#include "ui/kit/Style.h"

#include <QString>

namespace quorvelle::ui {

// The first column of a file row: one symbol or progress indicator for where the file stands, from
// its run state during and after a run, else from its planned row status.
struct StatusMark {
    enum class Indicator { symbol, progressRing, spinner };

    Indicator indicator = Indicator::symbol;
    QString symbolName; // symbol only
    Tone tone = Tone::primary;
    double fraction = 0; // progress ring only, 0…1
    QString accessibleName;
    QString toolTip;         // the row's explanation; empty when it has none
    QString accessibleValue; // which steps run, skip or cannot run

    friend bool operator==(const StatusMark&, const StatusMark&) = default;
};

// Either pointer may be null: no run state (before a run, or a file not in it), no progress entry.
StatusMark statusMark(const PlannedFile& row, const RunFileState* runState, const FileProgress* progress,
                      const QString& stepSummary);

} // namespace quorvelle::ui
