/*
 * Checks what a tool wrote, in two independent ways. The verifyOutput function goes from cheap to
 * costly tests, stops at the first failure and returns the byte count on success; the failure's
 * kind is later turned into a sentence by message. The imageContentLoss function compares an
 * output with its input and only reports what was lost, leaving the caller to decide whether that
 * is a failure.
 */
#include "execution/operations/OutputVerification.h"

#include "core/probes/ImageProbe.h"

#include <system_error>

namespace quorvelle {

namespace {

QString sizeText(const PixelSize& size) {
    return QString::number(size.width) + QStringLiteral(" × ") + QString::number(size.height);
}

// Joins the call operators of several lambdas into one object, so std::visit can pick one by type.
// The visit below has no catch-all, so a new failure kind needs its own lambda to compile.
template <class... Ts> struct Overloaded : Ts... { using Ts::operator()...; };

} // namespace

QString OutputVerificationFailure::message() const {
    return std::visit(Overloaded{
                          [](const NoOutputFile&) {
                              return QStringLiteral("The tool finished but produced no output file.");
                          },
                          [](const EmptyOutput&) { return QStringLiteral("The output file was empty."); },
                          [](const UnreadableImage&) {
                              return QStringLiteral("The output file could not be read back as an image.");
                          },
                          [](const OutOfMemory&) { return notEnoughMemorySentence(); },
                          [](const TooManyOpenFiles&) { return openFilesLimitSentence(); },
                          [](const FormatMismatch& f) {
                              const QString actual =
                                  f.actual ? kindText(*f.actual) : QStringLiteral("unknown");
                              return QStringLiteral("The output format (") + actual +
                                     QStringLiteral(") did not match the previewed format (") +
                                     kindText(f.expected) + QStringLiteral(").");
                          },
                          [](const DimensionMismatch& d) {
                              // A size that could not be determined reads "unknown". Expecting 800
                              // × 600 and getting 600 × 800 gives "The output dimensions (600 ×
                              // 800) did not match the previewed dimensions (800 × 600)."
                              const QString actual =
                                  d.actual ? sizeText(*d.actual) : QStringLiteral("unknown");
                              return QStringLiteral("The output dimensions (") + actual +
                                     QStringLiteral(") did not match the previewed dimensions (") +
                                     sizeText(d.expected) + QStringLiteral(").");
                          },
                      },
                      kind);
}

std::expected<std::int64_t, OutputVerificationFailure>
verifyOutput(const std::filesystem::path& path, std::optional<ImageFormat> expectedFormat,
             std::optional<PixelSize> expectedPixelSize, bool allowEmpty) {
    using Failure = OutputVerificationFailure;
    std::error_code error;
    // The error_code overload reports instead of throwing, so a missing file and any other failure
    // to get a size end as NoOutputFile.
    const std::uintmax_t size = std::filesystem::file_size(path, error); // a folder is no output file
    if (error)
        return std::unexpected(Failure{Failure::NoOutputFile{}});
    const auto byteCount = static_cast<std::int64_t>(size);
    if (byteCount <= 0 && !allowEmpty)
        return std::unexpected(Failure{Failure::EmptyOutput{}});
    // Without an image expectation the file is not opened as an image, so outputs of other kinds
    // can pass here too.
    if (!expectedFormat && !expectedPixelSize)
        return byteCount;

    const auto probe = probeImageFile(path);
    // Running out of memory or file handles says nothing about the output itself, so both are told
    // apart before the file is called unreadable.
    if (!probe && probe.error() == ImageReadFailure::outOfMemory)
        return std::unexpected(Failure{Failure::OutOfMemory{}});
    if (!probe && probe.error() == ImageReadFailure::tooManyOpenFiles)
        return std::unexpected(Failure{Failure::TooManyOpenFiles{}});
    if (!probe)
        return std::unexpected(Failure{Failure::UnreadableImage{}});
    // A format the probe could not name also differs from the expected one and is reported as
    // "unknown".
    if (expectedFormat && probe->format != expectedFormat)
        return std::unexpected(Failure{Failure::FormatMismatch{*expectedFormat, probe->format}});
    if (expectedPixelSize && probe->pixelSize != expectedPixelSize)
        return std::unexpected(Failure{Failure::DimensionMismatch{*expectedPixelSize, probe->pixelSize}});
    return byteCount;
}

ImageContentLoss imageContentLoss(const std::filesystem::path& input, const std::filesystem::path& output) {
    ImageContentLoss loss;
    const std::optional<ImageProbeResult> result = probeImage(output);
    const std::optional<ImageProbeResult> source = probeImage(input);
    // Without both probes and a known output format there is nothing to compare, and no loss is
    // reported.
    if (!result || !result->format || !source)
        return loss;
    // JPEG holds no transparency; a GIF as ImageMagick writes it holds no colour profile.
    const bool keepsAlpha = *result->format != ImageFormat::jpeg;
    const bool keepsProfile = *result->format != ImageFormat::gif;
    // The input's pixels are examined only when its alpha channel is gone from the output. An
    // alpha channel that was opaque throughout is no loss, so transparency then stays false.
    if (keepsAlpha && result->hasAlpha == false && source->hasAlpha == true)
        loss.transparency = imageHasTransparentPixels(input) == true;
    loss.colorProfile = keepsProfile && source->hasColorProfile == true && result->hasColorProfile == false;
    return loss;
}

} // namespace quorvelle
