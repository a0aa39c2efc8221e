#include "core/CompressPDFStep.h"

#include "core/StepPlaceholder.h"

namespace quorvelle {

// To be built with the step's own behaviour; until then every file is passed by.
ActionOutcome CompressPDFStep::apply(const Parameters&, const VirtualFileState&, const PreviewContext&) {
    return stepNotAvailableYet();
}

} // namespace quorvelle
