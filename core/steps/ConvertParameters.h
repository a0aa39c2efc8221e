#pragma once

#include "core/files/ImageFormat.h"
#include "core/steps/CompressionEffort.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace quorvelle {

// The formats the convert step writes, in picker order.
enum class OutputImageFormat { jpeg, png, webp, avif, jxl, heic, tiff };

inline constexpr std::array<OutputImageFormat, 7> allOutputImageFormats = {
    OutputImageFormat::jpeg, OutputImageFormat::png,  OutputImageFormat::webp, OutputImageFormat::avif,
    OutputImageFormat::jxl,  OutputImageFormat::heic, OutputImageFormat::tiff};

QString toRaw(OutputImageFormat format);
std::optional<OutputImageFormat> outputImageFormatFromRaw(const QString& raw);
// The extension a converted file gets ("jpg" for JPEG).
QString fileExtension(OutputImageFormat format);
ImageFormat imageFormat(OutputImageFormat format);

enum class TIFFCompressionOption { none, lzw, zip };

inline constexpr std::array<TIFFCompressionOption, 3> allTIFFCompressionOptions = {
    TIFFCompressionOption::none, TIFFCompressionOption::lzw, TIFFCompressionOption::zip};

QString toRaw(TIFFCompressionOption option);
std::optional<TIFFCompressionOption> tiffCompressionOptionFromRaw(const QString& raw);
// "None", "LZW (lossless)", "ZIP (lossless)".
QString displayName(TIFFCompressionOption option);

// The colour transparent areas are flattened onto when writing JPEG.
enum class FlattenBackground { white, black };

inline constexpr std::array<FlattenBackground, 2> allFlattenBackgrounds = {FlattenBackground::white,
                                                                           FlattenBackground::black};

QString toRaw(FlattenBackground background);
std::optional<FlattenBackground> flattenBackgroundFromRaw(const QString& raw);
// "White", "Black".
QString displayName(FlattenBackground background);

// The convert step's settings for every target format; all of them travel along whatever the format.
// Qualities are fractions, normally 0…1, passed on unchecked.
struct ConvertParameters {
    OutputImageFormat format = OutputImageFormat::webp;
    double jpegQuality = 0.75;
    bool jpegProgressive = true;
    FlattenBackground jpegBackground = FlattenBackground::white;
    bool jpegFullColor = false;
    CompressionEffort pngEffort = CompressionEffort::balanced;
    double webpQuality = 0.75;
    bool webpLossless = false;
    CompressionEffort webpEffort = CompressionEffort::balanced;
    double avifQuality = 0.5;
    CompressionEffort avifEffort = CompressionEffort::balanced;
    bool avifFullColor = false;
    double jxlQuality = 0.75;
    bool jxlLossless = false;
    CompressionEffort jxlEffort = CompressionEffort::balanced;
    double heicQuality = 0.8;
    bool heicFullColor = false;
    TIFFCompressionOption tiffCompression = TIFFCompressionOption::lzw;

    friend bool operator==(const ConvertParameters&, const ConvertParameters&) = default;

    // Nothing when a quality is not finite.
    std::optional<QByteArray> encodedData() const;
    // Nine keys are required; the others (added later to the form) read as their defaults when absent.
    static std::optional<ConvertParameters> decodeFromData(const QByteArray& data);

    // "To WebP, quality 75%" and the like.
    QString summary() const;
};

std::size_t qHash(const ConvertParameters& parameters, std::size_t seed = 0);

} // namespace quorvelle
