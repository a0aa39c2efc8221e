#include "core/ConvertVideoStep.h"

#include "core/StepPlaceholder.h"

namespace quorvelle {

std::set<ToolID> ConvertVideoStep::toolsFor(const Parameters& parameters) {
    if (parameters.preset == VideoPreset::gif)
        return {ToolID::ffmpeg, ToolID::gifski};
    return {ToolID::ffmpeg};
}

// To be built with the step's own behaviour; until then every file is passed by.
ActionOutcome ConvertVideoStep::apply(const Parameters&, const VirtualFileState&, const PreviewContext&) {
    return stepNotAvailableYet();
}

} // namespace quorvelle
