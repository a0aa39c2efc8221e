/*
 * Works out the text, tone and tooltip of a row's size and savings cells. Both look at the run
 * state only once it is completed; until then they show what the plan and the input tell. The
 * savings cell takes the first case that applies: a plain copy, a measured result, a dash for a
 * planned output, or blank.
 */
#include "ui/workbench/SizeAndSavingsCells.h"

#include "core/text/ByteCountText.h"
#include "core/text/LocaleNumbers.h"

#include <cmath>

namespace quorvelle::ui {
namespace {

const RunFileState* completedState(const RunFileState* state) {
    return state && state->kind == RunFileState::Kind::completed ? state : nullptr;
}

} // namespace

SizeCell sizeCell(const PlannedFile& row, const RunFileState* runState) {
    SizeCell cell;
    cell.tone = row.input.fileKind.is<FileKind::Unsupported>() ? Tone::tertiary : Tone::primary;
    if (const RunFileState* completed = completedState(runState))
        cell.text = byteCountText(completed->outputByteCount);
    else if (row.input.byteCount)
        cell.text = byteCountText(*row.input.byteCount);
    else
        cell.text = QStringLiteral("—");
    return cell;
}

SavingsCell savingsCell(const PlannedFile& row, const RunFileState* runState) {
    const RunFileState* completed = completedState(runState);
    // All three conditions are needed: a file without steps that gets a new name goes on to the
    // size comparison, where equal sizes show 0%.
    if (row.resolvedFileName && row.steps.empty() && *row.resolvedFileName == row.input.namingName()) {
        return {completed ? QStringLiteral("Copied") : QStringLiteral("Copy"),
                completed ? Tone::secondary : Tone::tertiary, QFont::Normal,
                QStringLiteral("No step changes this file. It's copied to the output folder as it is.")};
    }
    // The run's own reading of the source, which may have changed since the preview.
    const std::int64_t before = completed && completed->sourceByteCount ? *completed->sourceByteCount
                                                                        : row.input.byteCount.value_or(0);
    // An unknown or empty source gives 0 here and falls through to the dash or the blank, which
    // also keeps the division below from dividing by zero.
    if (completed && before > 0) {
        const std::int64_t after = completed->outputByteCount;
        if (after > before)
            return {QStringLiteral("larger"), Tone::secondary, QFont::Normal, {}};
        if (after == before)
            return {numberText(0) + u'%', Tone::secondary, QFont::Normal, {}};
        const std::int64_t saved = before - after;
        // Rounded down to one decimal: 123,460 saved of 1,000,000 gives 123.46, floored to 123, so
        // 12.3. A result that is not empty therefore never shows as 100%.
        const double percent =
            std::floor(static_cast<double>(saved) / static_cast<double>(before) * 1000) / 10;
        // Saving 50 of 100,000 bytes floors to 0.0, so the cell reads 0% and the tooltip gives the
        // bytes actually saved.
        if (percent < 0.1)
            return {numberText(0) + u'%', Tone::secondary, QFont::Normal,
                    QStringLiteral("Saved %1, under %2%").arg(byteCountText(saved), decimalText(0.1, 1))};
        return {decimalText(percent, 1) + u'%', Tone::completed, QFont::DemiBold, {}};
    }
    if (row.resolvedFileName)
        return {QStringLiteral("—"), Tone::tertiary, QFont::Normal, {}};
    return {};
}

} // namespace quorvelle::ui
