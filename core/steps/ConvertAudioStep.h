/*
 * Describes the audio conversion step through static members alone, so no instance is needed. The
 * constants supply its identity and texts, while apply works out the outcome from the parameters
 * and the incoming file state.
 */
#pragma once

#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ConvertAudioParameters.h"

namespace quorvelle {

// The "Convert Audio" step kind.
struct ConvertAudioStep {
    using Parameters = ConvertAudioParameters;

    static constexpr const char* id = "com.harvik.quorvelle.action.convert-audio";
    static constexpr const char* displayName = "Convert Audio";
    static constexpr ActionCategory category = ActionCategory::audio;
    static constexpr const char* shortDescription =
        "Turn audio, or a video's sound, into MP3, AAC, WAV, FLAC, or Opus.";
    static constexpr const char* iconName = "waveform";
    static constexpr const char* supportedInputsDescription =
        "MP3, M4A, WAV, FLAC, and other audio files, and videos with sound";
    // Takes no parameters because the tool is the same for every audio format, lossless or not.
    static std::set<ToolID> requiredTools() { return {ToolID::ffmpeg}; }
    static constexpr std::int64_t parameterVersion = 1;

    static ActionOutcome apply(const Parameters& parameters, const VirtualFileState& state,
                               const PreviewContext& context);
};

} // namespace quorvelle
