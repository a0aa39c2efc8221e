/*
 * Gives PDF steps a common gate: no value means the step may go ahead, and a value is the skip to
 * return. It looks at the current state first, then at the original extension, to tell a converted
 * PDF from a file that was never one.
 */
#include "core/steps/PDFInputCheck.h"

namespace quorvelle {

QString passwordProtectedPDFSentence() {
    return QStringLiteral("This PDF is password protected.");
}

std::optional<ActionOutcome> checkPDFInput(const VirtualFileState& state, const PreviewContext& context,
                                           const QString& stepName) {
    if (state.pdf) {
        // A locked PDF is a problem the user can act on, not an unsupported input.
        if (state.pdf->isLocked)
            return ActionOutcome::skipped(passwordProtectedPDFSentence(), ActionSkip::Kind::problem);
        return std::nullopt;
    }
    // The source was a PDF, so an earlier step (PDF to Text) has made it something else.
    if (context.original.fileExtension.toLower() == QLatin1String("pdf"))
        return ActionOutcome::skipped(QStringLiteral("This file is no longer a PDF at this step. Move ") +
                                          stepName + QStringLiteral(" above PDF to Text."),
                                      ActionSkip::Kind::problem);
    return ActionOutcome::skipped(stepName + QStringLiteral(" works on PDF files."),
                                  ActionSkip::Kind::unsupportedInput);
}

} // namespace quorvelle
