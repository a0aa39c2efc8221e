#pragma once

#include "core/plan/PreviewContext.h"
#include "core/plan/VirtualFileState.h"
#include "core/steps/ActionOutcome.h"

#include <QString>
#include <optional>

namespace quorvelle {

// The check the three PDF steps share: nothing when the file is a usable PDF at this point; otherwise
// the skip, naming the step (its display name) where the sentence needs it.
std::optional<ActionOutcome> checkPDFInput(const VirtualFileState& state, const PreviewContext& context,
                                           const QString& stepName);

// The sentence for a locked PDF, whether the preview saw the lock or the tool met the password.
QString passwordProtectedPDFSentence();

} // namespace quorvelle
