#pragma once

#include "core/steps/ConvertAudioParameters.h"
#include "core/steps/ConvertVideoParameters.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <variant>

namespace quorvelle {

// The payload of an ffmpeg operation: a video conversion or an audio conversion, with the command
// lines that carry it out.
struct FFmpegJob {
    std::variant<ConvertVideoParameters, ConvertAudioParameters> parameters;

    friend bool operator==(const FFmpegJob&, const FFmpegJob&) = default;

    // The extension of what ffmpeg writes. For an animated GIF that is the frames folder, "frames".
    QString outputExtension() const;

    // The complete argument lists. Paths are always given as "file:" + path, so no path is ever read
    // as another protocol. For the GIF preset `outputPath` is the frames folder (it must exist; see
    // GifskiAdapter.h) and ffmpeg writes numbered PNG frames into it.
    static QStringList videoArguments(const QString& inputPath, const QString& outputPath,
                                      const ConvertVideoParameters& parameters);
    static QStringList audioArguments(const QString& inputPath, const QString& outputPath,
                                      const ConvertAudioParameters& parameters);

    // The arguments of this job, whichever kind it is.
    QStringList arguments(const QString& inputPath, const QString& outputPath) const;

    // Fit within L × L keeping the aspect ratio with even sides; without L keep the size, made even.
    static QString scaleFilter(std::optional<std::int64_t> longSide);
};

// One sentence for a failed ffmpeg run; `sourceIsAudio` words it for an audio file, else a video.
QString ffmpegErrorMessage(std::int32_t exitStatus, const QString& standardError, bool sourceIsAudio);

} // namespace quorvelle
