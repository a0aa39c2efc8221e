/*
 * Words a run's outcome as a stopped run, a count of finished files when there is no savings text,
 * or the bytes saved. Only the last form fills the emphasis and uses the middle wordings; for the
 * other two, the wording merely decides whether the tail mentions the originals.
 */
#include "ui/workbench/RunResultsSummary.h"

#include "core/text/ByteCountText.h"
#include "core/text/LocaleNumbers.h"

#include <algorithm>

namespace quorvelle::ui {

SummaryPieces summaryPieces(const RunSummary& summary, SummaryWording wording) {
    QString tail =
        summary.failed >= 1 ? QStringLiteral(" · %1 failed").arg(countText(summary.failed)) : QString();
    if (wording != SummaryWording::minimal)
        tail += QStringLiteral(" · originals kept");
    // Tested before the savings, so a stopped run reports its finished count even when a savings
    // text exists.
    if (summary.wasCancelled)
        return {QStringLiteral("Stopped · %1 finished").arg(countText(summary.completed)), {}, tail};
    const std::optional<QString> savings = summary.savingsText();
    if (!savings) {
        const QString lead = summary.completed == 1
                                 ? QStringLiteral("1 file done")
                                 : QStringLiteral("%1 files done").arg(countText(summary.completed));
        return {lead, {}, tail};
    }
    QString middle;
    if (wording == SummaryWording::full)
        middle = QStringLiteral(" out of %1 · %2").arg(byteCountText(summary.originalBytes), *savings);
    else if (wording == SummaryWording::noTotal)
        middle = QStringLiteral(" · ") + *savings;
    // Outputs larger than their originals count as nothing saved: 1,000 bytes grown to 1,200 give
    // 0, not -200.
    const std::int64_t saved = std::max<std::int64_t>(summary.originalBytes - summary.outputBytes, 0);
    return {QStringLiteral("Saved "), byteCountText(saved), middle + tail};
}

} // namespace quorvelle::ui
