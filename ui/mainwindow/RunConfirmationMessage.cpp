#include "ui/mainwindow/RunConfirmationMessage.h"

#include <QStringList>

namespace quorvelle::ui {

QString runConfirmationMessage(const ExecutionPlan& plan) {
    const std::int64_t outputs = plan.outputFileCount();
    const std::int64_t skipped = plan.skippedFileCount();
    QStringList pieces;
    pieces << QStringLiteral("%1 %2 will be processed")
                  .arg(outputs)
                  .arg(outputs == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    // One wording for every count, 1 included.
    pieces << QStringLiteral("%1 with warnings").arg(plan.warningFileCount());
    if (skipped >= 1)
        pieces << QStringLiteral("%1 skipped").arg(skipped);
    pieces << QStringLiteral(
        "Originals are kept. Outputs go to a Quorvelle Output folder next to the originals.");
    return pieces.join(QStringLiteral(" \u00B7 "));
}

} // namespace quorvelle::ui
