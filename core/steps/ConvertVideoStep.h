/*
 * Describes the video conversion step through constants and static functions, so no instance holds
 * state. The parameters are passed in each time, and both toolsFor and apply can adapt their
 * answer to them, while requiredTools gives one fixed answer for the step kind.
 */
#pragma once

#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ConvertVideoParameters.h"

namespace quorvelle {

// The "Convert Video" step kind.
struct ConvertVideoStep {
    using Parameters = ConvertVideoParameters;

    static constexpr const char* id = "com.harvik.quorvelle.action.convert-video";
    static constexpr const char* displayName = "Convert Video";
    static constexpr ActionCategory category = ActionCategory::video;
    static constexpr const char* shortDescription =
        "Make a video smaller, web-ready, a GIF, or just its sound.";
    static constexpr const char* iconName = "film";
    static constexpr const char* supportedInputsDescription = "MP4, MOV, M4V, and other video files";
    // Sees no parameters, so it names both tools; toolsFor can leave gifski out.
    static std::set<ToolID> requiredTools() { return {ToolID::ffmpeg, ToolID::gifski}; }
    static constexpr std::int64_t parameterVersion = 1;

    // gifski only for the GIF preset.
    static std::set<ToolID> toolsFor(const Parameters& parameters);
    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
