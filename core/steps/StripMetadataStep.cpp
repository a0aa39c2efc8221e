/*
 * Decides whether metadata stripping applies to a file and, if so, returns the updated state with
 * a single strip step; files without a known image format and settings that remove nothing are
 * skipped.
 */
#include "core/steps/StripMetadataStep.h"

namespace quorvelle {

ActionOutcome StripMetadataStep::apply(const Parameters& parameters, const VirtualFileState& state,
                                       const PreviewContext&) {
    using Kind = ActionSkip::Kind;
    if (!state.format)
        return ActionOutcome::skipped(QStringLiteral("Strip Metadata doesn't support this file type."),
                                      Kind::unsupportedInput);
    // The keep flags don't count: keeping things without removing something leaves no work to do.
    const bool removesSomething = parameters.removeAll || parameters.removeLocation ||
                                  parameters.removeCamera || parameters.removeDescriptive ||
                                  parameters.removeEditingHistory || parameters.removeThumbnails;
    if (!removesSomething)
        return ActionOutcome::skipped(QStringLiteral("No metadata categories are selected for removal."),
                                      Kind::problem);
    VirtualFileState next = state;
    // Removing metadata can change the file's length, so the known count no longer holds.
    next.exactByteCount.reset();
    // Unless an earlier step turned the pixels upright, the tag is what makes the image display right.
    const bool preserveOrientation = !state.orientationNormalized;
    // After a resize orientationNormalized is true, so this passes false and the tag need not be
    // kept.
    return ActionOutcome::applied(std::move(next), {},
                                  {ExecutionStep::stripMetadata(parameters, preserveOrientation)});
}

} // namespace quorvelle
