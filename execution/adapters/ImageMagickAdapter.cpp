/*
 * Translates resize and convert steps into one ImageMagick command, and reads back what
 * ImageMagick prints. The steps become operators in the order given, between the input and the
 * output path. For failures, the error text is searched for known phrases, from specific to
 * general, and the exit status is the fallback. The damage phrases also serve to judge a run's
 * warnings. A separate query lists the resource limits, which are parsed so that an image's size
 * can be compared with them.
 */
#include "execution/adapters/ImageMagickAdapter.h"

#include "core/text/ProgressPercent.h"
#include "execution/adapters/ErrorPhrases.h"

#include <QRegularExpression>
#include <QStringTokenizer>
#include <algorithm>
#include <cmath>

namespace quorvelle {
namespace {

// The three numbers are passed in by the caller because the scales differ: a higher WebP method
// means more effort, while a higher AVIF speed means less.
QString effortNumber(CompressionEffort effort, const char* fast, const char* balanced, const char* maximum) {
    switch (effort) {
    case CompressionEffort::fast:
        return fast;
    case CompressionEffort::balanced:
        return balanced;
    case CompressionEffort::maximum:
        return maximum;
    }
    return balanced;
}

QString percent(double quality) {
    return QString::number(progressPercent(quality));
}

} // namespace

QStringList imageMagickArguments(const ResizeParameters& parameters) {
    // ">" tells ImageMagick to resize only what is larger than the geometry. With "800x600>",
    // 1600x1000 becomes 800x500 and 400x300 is left alone.
    const QString upscaleGuard = parameters.neverUpscale ? ">" : "";
    QString geometry;
    switch (parameters.mode) {
    case ResizeMode::fitWithin:
        geometry =
            QString::number(parameters.width) + "x" + QString::number(parameters.height) + upscaleGuard;
        break;
    case ResizeMode::width:
        // Naming one side lets ImageMagick work out the other from the aspect ratio.
        geometry = QString::number(parameters.width) + upscaleGuard;
        break;
    case ResizeMode::height:
        geometry = "x" + QString::number(parameters.height) + upscaleGuard;
        break;
    case ResizeMode::exact:
        // An exact size is what was asked for, larger or not.
        geometry = QString::number(parameters.width) + "x" + QString::number(parameters.height) + "!";
        break;
    case ResizeMode::percentage:
        // ImageMagick 6 ignores ">" on a percentage and would enlarge, so never-upscale also caps it.
        geometry =
            QString::number(parameters.neverUpscale ? std::min<std::int64_t>(parameters.percentage, 100)
                                                    : parameters.percentage) +
            "%" + upscaleGuard;
        break;
    }
    return {"-filter", "Lanczos", "-resize", geometry};
}

QStringList imageMagickArguments(const ConvertParameters& parameters) {
    switch (parameters.format) {
    case OutputImageFormat::jpeg:
        // The intermediate for cjpeg: flattened, best quality, no chroma subsampling.
        return {"-background",      parameters.jpegBackground == FlattenBackground::black ? "black" : "white",
                "-alpha",           "remove",
                "-alpha",           "off",
                "-quality",         "100",
                "-sampling-factor", "1x1"};
    case OutputImageFormat::png:
        // For PNG, -quality sets how hard the data is compressed, not how much of the picture is
        // lost, so the three efforts give the same pixels.
        return {"-quality", effortNumber(parameters.pngEffort, "15", "75", "95")};
    case OutputImageFormat::webp: {
        // A lossless WebP leaves webpQuality out; the effort applies either way.
        QStringList arguments = parameters.webpLossless
                                    ? QStringList{"-define", "webp:lossless=true"}
                                    : QStringList{"-quality", percent(parameters.webpQuality)};
        arguments << "-define"
                  << "webp:method=" + effortNumber(parameters.webpEffort, "2", "4", "6");
        return arguments;
    }
    case OutputImageFormat::avif:
        return {"-quality", percent(parameters.avifQuality),
                "-define",  "heic:speed=" + effortNumber(parameters.avifEffort, "9", "6", "3"),
                "-define",  QString("heic:chroma=") + (parameters.avifFullColor ? "444" : "420")};
    case OutputImageFormat::jxl:
        // The PNG intermediate for cjxl, written with the fastest compression.
        return {"-quality", "10"};
    case OutputImageFormat::heic: {
        QStringList arguments{"-quality", percent(parameters.heicQuality)};
        if (parameters.heicFullColor)
            arguments << "-define"
                      << "heic:chroma=444";
        return arguments;
    }
    case OutputImageFormat::tiff:
        switch (parameters.tiffCompression) {
        case TIFFCompressionOption::none:
            return {"-compress", "None"};
        case TIFFCompressionOption::lzw:
            return {"-compress", "LZW"};
        case TIFFCompressionOption::zip:
            return {"-compress", "Zip"};
        }
        break;
    }
    return {};
}

ToolInvocation imageMagickInvocation(const QString& executable, const QString& input,
                                     const std::vector<ExecutionStep>& steps, const QString& output,
                                     std::optional<std::int64_t> sourceFrameCount,
                                     std::optional<ImageFormat> finalFormat) {
    QString inputArgument = input;
    // "[0]" reads the first frame alone. Without it, converting a ten-frame GIF to JPEG would
    // write ten numbered files instead of the one expected at the output path. WebP and GIF can
    // hold an animation, so they keep the frames. If the count or the final format is unknown, the
    // input is passed unchanged.
    if (sourceFrameCount && *sourceFrameCount > 1 && finalFormat && *finalFormat != ImageFormat::webp &&
        *finalFormat != ImageFormat::gif)
        inputArgument += "[0]";
    // Turning the picture upright comes before any resize, so width and height mean the sides as
    // seen. A photo stored as 4000x3000 but shown upright as 3000x4000, resized to width 1000,
    // comes out at 1000x1333.
    QStringList arguments{inputArgument, "-auto-orient"};
    for (const ExecutionStep& step : steps) {
        // A step of another kind adds no arguments.
        if (const auto* resize = step.as<ExecutionStep::Resize>())
            arguments << imageMagickArguments(resize->parameters);
        else if (const auto* convert = step.as<ExecutionStep::Convert>())
            arguments << imageMagickArguments(convert->parameters);
    }
    arguments << output;
    return {executable, arguments, ToolInvocation::defaultEnvironment(), std::nullopt};
}

const QStringList& imageMagickDamagePhrases() {
    // The searches run on lowercased text, so new phrases must be in lowercase. An addition
    // affects both the failure sentence and imageMagickWarnsOfDamage.
    static const QStringList phrases = {
        "improper image header",
        "insufficient image data",
        "corrupt",
        "invalid jpeg file structure",
        "not a jpeg file",
        "premature end of",
        "bogus",
        "unsupported marker",
        "jpeg datastream contains no image",
        "unexpected end-of-file",
        "crc error",
        "not a png file",
        "not a tiff",
        "truncated",
    };
    return phrases;
}

namespace {

std::optional<QString> knownCause(const QString& standardError) {
    const QString text = standardError.toLower();
    // A missing decoder is tested first, and the damage phrases come before the broader "unable to
    // open image", so the more telling cause wins when several appear.
    if (text.contains("no decode delegate"))
        return "The installed ImageMagick can't read this format.";
    for (const QString& phrase : imageMagickDamagePhrases())
        if (text.contains(phrase))
            return damagedImageSentence();
    if (text.contains("no encode delegate"))
        return "This format is not supported by the installed ImageMagick build.";
    if (text.contains("permission denied") || text.contains("unable to open image"))
        return "The file could not be opened. Check that it still exists and is readable.";
    // The pixel cache is refused when the image passes the resource limits of ImageMagick's policy.
    if (containsAnyPhrase(text, {"width or height exceeds limit", "cache resources exhausted"}))
        return imageTooLargeForImageMagickSentence();
    // This single word is the broadest test, so it stays after the cache limits, whose messages
    // have their own sentence.
    if (text.contains("memory"))
        return "The image is too large for the available memory.";
    return std::nullopt;
}

} // namespace

QString imageMagickErrorMessage(std::int32_t exitStatus, const QString& standardError) {
    return knownCause(standardError).value_or(unexpectedExitSentence("The conversion process", exitStatus));
}

QString imageTooLargeForImageMagickSentence() {
    return QStringLiteral("The image is too large for ImageMagick's limits.");
}

bool imageMagickWarnsOfDamage(const QString& standardError) {
    // Lines are judged one by one, so that skipping a harmless one doesn't hide damage reported on
    // another.
    for (QStringView line : QStringTokenizer(standardError, u'\n')) {
        const QString text = line.toString().toLower();
        // The JPEG library words this warning as "Corrupt JPEG data: ... extraneous bytes before
        // marker ...", which would otherwise match "corrupt".
        if (text.contains(QLatin1String("extraneous bytes before marker")))
            continue;
        for (const QString& phrase : imageMagickDamagePhrases())
            if (text.contains(phrase))
                return true;
    }
    return false;
}

bool imageMagickReadNothingUnexplained(const QString& standardError) {
    // "No images defined" often follows the real error, so it counts only when knownCause finds
    // nothing else in the text.
    return !knownCause(standardError) && standardError.toLower().contains("no images defined");
}

ToolInvocation imageMagickResourceListInvocation(const QString& executable) {
    return {executable, {"-list", "resource"}, ToolInvocation::defaultEnvironment(), std::nullopt};
}

bool ImageMagickPixelLimits::admit(const PixelSize& size) const {
    // A limit that isn't set admits any size, and a side equal to its limit still passes.
    return (!width || size.width <= *width) && (!height || size.height <= *height);
}

ImageMagickPixelLimits parseImageMagickPixelLimits(const QString& resourceListOutput) {
    // The multiline option lets ^ and $ match at each line of the listing. Lines for other
    // resources, or a value that isn't a number, don't match and leave that limit unset.
    static const QRegularExpression line(
        QStringLiteral("^\\s*(Width|Height):\\s*([0-9]+(?:\\.[0-9]+)?)([KMGTPE]?)P\\s*$"),
        QRegularExpression::MultilineOption);
    ImageMagickPixelLimits limits;
    for (auto match = line.globalMatch(resourceListOutput); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QStringView prefix = found.capturedView(3);
        // The prefix's place in the list gives the power of 1000: "16.384KP" has K at index 0, so
        // power 1 and 16384 pixels. Without a prefix the power is 0 and the number stands as it
        // is.
        const qsizetype power = prefix.isEmpty() ? 0 : QStringView(u"KMGTPE").indexOf(prefix) + 1;
        const double value = found.captured(2).toDouble() * std::pow(1000.0, static_cast<double>(power));
        // The cap lies below the largest 64-bit integer, so the rounding can't overflow: "10EP"
        // would be 1e19 and is held at 9e18.
        const std::int64_t pixels = std::llround(std::min(value, 9.0e18));
        (found.captured(1) == "Width" ? limits.width : limits.height) = pixels;
    }
    return limits;
}

} // namespace quorvelle
