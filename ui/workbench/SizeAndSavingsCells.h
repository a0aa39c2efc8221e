#pragma once

#include "core/plan/PlannedFile.h"
#include "execution/engine/RunFileState.h"
#include "ui/kit/Style.h"

#include <QFont>
#include <QString>

namespace quorvelle::ui {

// The "Size" column: the result's size once written, else the input's, else a dash.
struct SizeCell {
    QString text;
    Tone tone = Tone::primary;

    friend bool operator==(const SizeCell&, const SizeCell&) = default;
};

SizeCell sizeCell(const PlannedFile& row, const RunFileState* runState);

// The "Savings" column: how much smaller the result came out, or that the file is only copied.
struct SavingsCell {
    QString text; // empty: nothing is written for the file
    Tone tone = Tone::primary;
    QFont::Weight weight = QFont::Normal;
    QString toolTip;

    friend bool operator==(const SavingsCell&, const SavingsCell&) = default;
};

SavingsCell savingsCell(const PlannedFile& row, const RunFileState* runState);

} // namespace quorvelle::ui
