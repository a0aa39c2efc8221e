#include "core/steps/PDFToTextStep.h"

#include "core/steps/PDFInputCheck.h"

namespace quorvelle {

ActionOutcome PDFToTextStep::apply(const Parameters& parameters, const VirtualFileState& state,
                                   const PreviewContext& context) {
    if (auto skip = checkPDFInput(state, context, QString::fromLatin1(displayName)))
        return *skip;
    // From here on the file is text: later PDF steps pass it by.
    VirtualFileState next = state;
    next.fileExtension = QStringLiteral("txt");
    next.pdf.reset();
    next.exactByteCount.reset();
    return ActionOutcome::applied(std::move(next), {}, {ExecutionStep::pdfToText(parameters)});
}

} // namespace quorvelle
