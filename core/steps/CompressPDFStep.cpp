/*
 * Predicts the compression of one PDF: the input check may skip the file, otherwise one step is
 * planned.
 */
#include "core/steps/CompressPDFStep.h"

#include "core/steps/PDFInputCheck.h"

namespace quorvelle {

ActionOutcome CompressPDFStep::apply(const Parameters& parameters, const VirtualFileState& state,
                                     const PreviewContext& context) {
    if (auto skip = checkPDFInput(state, context, QString::fromLatin1(displayName)))
        return *skip;
    VirtualFileState next = state;
    // The compressed size isn't known until the step has run, so the old count must not carry
    // over.
    next.exactByteCount.reset();
    return ActionOutcome::applied(std::move(next), {}, {ExecutionStep::compressPDF(parameters)});
}

} // namespace quorvelle
