#pragma once

#include "core/files/ImageFormat.h"
#include "core/files/PixelSize.h"
#include "core/plan/ExecutionStep.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ResizeParameters.h"
#include "execution/process/ProcessRunning.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorvelle {

// One `magick` run for a group of resize and convert steps: reads the input once, applies the steps'
// options in order and writes the output once. A multi-frame source is cut to its first frame unless
// the final format can animate (WebP, GIF).
ToolInvocation imageMagickInvocation(const QString& executable, const QString& input,
                                     const std::vector<ExecutionStep>& steps, const QString& output,
                                     std::optional<std::int64_t> sourceFrameCount,
                                     std::optional<ImageFormat> finalFormat);

// The options of one step, as the command preview also shows them.
QStringList imageMagickArguments(const ResizeParameters& parameters);
QStringList imageMagickArguments(const ConvertParameters& parameters);

// The sentence for a failed `magick` run.
QString imageMagickErrorMessage(std::int32_t exitStatus, const QString& standardError);

// Phrases of ImageMagick's error output that mean a damaged input, in the order they are checked.
const QStringList& imageMagickDamagePhrases();

QString imageTooLargeForImageMagickSentence();

// Whether a run that succeeded warned that its input is damaged ("Premature end of JPEG file", a
// PNG chunk's "CRC error"): ImageMagick fills what it could not read and exits 0. libjpeg's
// "extraneous bytes before marker" alone is no damage: the whole picture is there.
bool imageMagickWarnsOfDamage(const QString& standardError);

// Whether a failed run read no image and gave no reason ("no images defined" alone): ImageMagick 6's
// PNG reader refuses an image past the width or height limit so, as it does a damaged one.
bool imageMagickReadNothingUnexplained(const QString& standardError);

// `magick -list resource`, and the width and height limits in its output ("Width: 16KP", SI prefixes
// of pixels); a limit that is unlimited or not shown is none.
ToolInvocation imageMagickResourceListInvocation(const QString& executable);
struct ImageMagickPixelLimits {
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;

    friend bool operator==(const ImageMagickPixelLimits&, const ImageMagickPixelLimits&) = default;

    bool admit(const PixelSize& size) const;
};
ImageMagickPixelLimits parseImageMagickPixelLimits(const QString& resourceListOutput);

} // namespace quorvelle
