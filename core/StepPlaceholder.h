#pragma once

#include "core/ActionOutcome.h"

namespace quorvelle {

// The outcome of a step kind whose applier is not written yet: the step passes every file by.
inline ActionOutcome stepNotAvailableYet() {
    return ActionOutcome::skipped(QStringLiteral("This step isn't available yet."),
                                  ActionSkip::Kind::problem);
}

} // namespace quorvelle
