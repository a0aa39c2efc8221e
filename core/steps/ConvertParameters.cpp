/*
 * Implements the image conversion settings: enum lookups, JSON storage, a one-line summary and
 * hashing. Each enum defined for these settings has one table that serves its lookups in both
 * directions. Saving writes every field, including those of formats not selected, so switching the
 * target format and back loses nothing. Loading fills a default record key by key and gives up at
 * the first failure. A new field therefore has to be added to the encoder, the decoder and the
 * hash together.
 */
#include "core/steps/ConvertParameters.h"

#include "core/text/CanonicalJson.h"
#include "core/text/EnumTable.h"
#include "core/text/ProgressPercent.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
// Links each target format to the general ImageFormat, from which the file extension is then
// taken.
struct FormatRow {
    OutputImageFormat value;
    const char* raw;
    const char* name; // in the summary: "To JPEG XL"
    ImageFormat imageFormat;
};
constexpr auto formats = enumTable<FormatRow>({
    {OutputImageFormat::jpeg, "jpeg", "JPEG", ImageFormat::jpeg},
    {OutputImageFormat::png, "png", "PNG", ImageFormat::png},
    {OutputImageFormat::webp, "webp", "WebP", ImageFormat::webp},
    {OutputImageFormat::avif, "avif", "AVIF", ImageFormat::avif},
    {OutputImageFormat::jxl, "jxl", "JPEG XL", ImageFormat::jxl},
    {OutputImageFormat::heic, "heic", "HEIC", ImageFormat::heic},
    {OutputImageFormat::tiff, "tiff", "TIFF", ImageFormat::tiff},
});
// The raw strings in the second column are what saved settings contain, so changing one makes
// existing data unreadable, whereas the labels can change freely.
constexpr auto tiffCompressions = enumTable<TIFFCompressionOption>({
    {TIFFCompressionOption::none, "none", "None"},
    {TIFFCompressionOption::lzw, "lzw", "LZW (lossless)"},
    {TIFFCompressionOption::zip, "zip", "ZIP (lossless)"},
});
constexpr auto backgrounds = enumTable<FlattenBackground>({
    {FlattenBackground::white, "white", "White"},
    {FlattenBackground::black, "black", "Black"},
});

QString qualityDetail(double quality) {
    return QStringLiteral(", quality %1%").arg(progressPercent(quality));
}
} // namespace

QString toRaw(OutputImageFormat format) {
    return rawOf(formats, format);
}

std::optional<OutputImageFormat> outputImageFormatFromRaw(const QString& raw) {
    return caseFromRaw(formats, raw);
}

// Goes through ImageFormat instead of using the raw string, since the two can differ: the raw
// string is "jpeg" but the extension is "jpg".
QString fileExtension(OutputImageFormat format) {
    return fileExtension(imageFormat(format));
}

ImageFormat imageFormat(OutputImageFormat format) {
    return rowOf(formats, format).imageFormat;
}

QString toRaw(TIFFCompressionOption option) {
    return rawOf(tiffCompressions, option);
}

std::optional<TIFFCompressionOption> tiffCompressionOptionFromRaw(const QString& raw) {
    return caseFromRaw(tiffCompressions, raw);
}

QString displayName(TIFFCompressionOption option) {
    return displayNameOf(tiffCompressions, option);
}

QString toRaw(FlattenBackground background) {
    return rawOf(backgrounds, background);
}

std::optional<FlattenBackground> flattenBackgroundFromRaw(const QString& raw) {
    return caseFromRaw(backgrounds, raw);
}

QString displayName(FlattenBackground background) {
    return displayNameOf(backgrounds, background);
}

// Key names must match those in decodeFromData exactly. A misspelt optional key would not fail on
// loading but would quietly bring back the default.
std::optional<QByteArray> ConvertParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("format", toRaw(format));
    json.insert("jpegQuality", jpegQuality);
    json.insert("jpegProgressive", jpegProgressive);
    json.insert("jpegBackground", toRaw(jpegBackground));
    json.insert("jpegFullColor", jpegFullColor);
    json.insert("pngEffort", toRaw(pngEffort));
    json.insert("webpQuality", webpQuality);
    json.insert("webpLossless", webpLossless);
    json.insert("webpEffort", toRaw(webpEffort));
    json.insert("avifQuality", avifQuality);
    json.insert("avifEffort", toRaw(avifEffort));
    json.insert("avifFullColor", avifFullColor);
    json.insert("jxlQuality", jxlQuality);
    json.insert("jxlLossless", jxlLossless);
    json.insert("jxlEffort", toRaw(jxlEffort));
    json.insert("heicQuality", heicQuality);
    json.insert("heicFullColor", heicFullColor);
    json.insert("tiffCompression", toRaw(tiffCompression));
    return json.toBytes();
}

std::optional<ConvertParameters> ConvertParameters::decodeFromData(const QByteArray& data) {
    const auto r = JsonRecordReader::parse(data);
    ConvertParameters p;
    // This check has to come before the chain below, which dereferences the reader without testing
    // it.
    if (!r)
        return std::nullopt;
    // The chain stops at the first read that fails. Keys read with readIfPresent may be missing,
    // in which case the field keeps the default it got when p was constructed; a missing key read
    // with read rejects the whole record.
    const bool ok =
        r->read("format", p.format, outputImageFormatFromRaw) && r->read("jpegQuality", p.jpegQuality) &&
        r->read("jpegProgressive", p.jpegProgressive) &&
        r->read("jpegBackground", p.jpegBackground, flattenBackgroundFromRaw) &&
        r->readIfPresent("jpegFullColor", p.jpegFullColor) &&
        r->read("pngEffort", p.pngEffort, compressionEffortFromRaw) &&
        r->read("webpQuality", p.webpQuality) && r->read("webpLossless", p.webpLossless) &&
        r->readIfPresent("webpEffort", p.webpEffort, compressionEffortFromRaw) &&
        r->readIfPresent("avifQuality", p.avifQuality) &&
        r->readIfPresent("avifEffort", p.avifEffort, compressionEffortFromRaw) &&
        r->readIfPresent("avifFullColor", p.avifFullColor) && r->readIfPresent("jxlQuality", p.jxlQuality) &&
        r->readIfPresent("jxlLossless", p.jxlLossless) &&
        r->readIfPresent("jxlEffort", p.jxlEffort, compressionEffortFromRaw) &&
        r->read("heicQuality", p.heicQuality) && r->readIfPresent("heicFullColor", p.heicFullColor) &&
        r->read("tiffCompression", p.tiffCompression, tiffCompressionOptionFromRaw);
    // By now p may be partly overwritten, so it is discarded rather than returned as a mix of
    // stored and default values.
    if (!ok)
        return std::nullopt;
    return p;
}

// Only the settings of the selected format are mentioned. The switch has no default and covers all
// seven formats; a new one without a case would show its name with no detail.
QString ConvertParameters::summary() const {
    QString detail;
    switch (format) {
    case OutputImageFormat::jpeg:
        detail = qualityDetail(jpegQuality);
        break;
    case OutputImageFormat::png:
        // The effort label is lowercased to sit inside the phrase, as in "To PNG, balanced
        // compression".
        detail = QStringLiteral(", %1 compression").arg(displayName(pngEffort).toLower());
        break;
    case OutputImageFormat::webp:
        // In lossless mode the stored quality is kept but left out of the text. JPEG XL below
        // follows the same rule.
        detail = webpLossless ? QStringLiteral(", lossless") : qualityDetail(webpQuality);
        break;
    case OutputImageFormat::avif:
        detail = qualityDetail(avifQuality);
        break;
    case OutputImageFormat::jxl:
        detail = jxlLossless ? QStringLiteral(", lossless") : qualityDetail(jxlQuality);
        break;
    case OutputImageFormat::heic:
        detail = qualityDetail(heicQuality);
        break;
    case OutputImageFormat::tiff:
        detail = QStringLiteral(", %1 compression").arg(displayName(tiffCompression).toLower());
        break;
    }
    return QStringLiteral("To ") + displayNameOf(formats, format) + detail;
}

std::size_t qHash(const ConvertParameters& p, std::size_t seed) {
    // The eighteen fields are split over two calls, and the first result seeds the second, so both
    // halves count. These are the same fields that the defaulted equality compares.
    seed = qHashMulti(seed, static_cast<int>(p.format), p.jpegQuality, p.jpegProgressive,
                      static_cast<int>(p.jpegBackground), p.jpegFullColor, static_cast<int>(p.pngEffort),
                      p.webpQuality, p.webpLossless, static_cast<int>(p.webpEffort));
    return qHashMulti(seed, p.avifQuality, static_cast<int>(p.avifEffort), p.avifFullColor, p.jxlQuality,
                      p.jxlLossless, static_cast<int>(p.jxlEffort), p.heicQuality, p.heicFullColor,
                      static_cast<int>(p.tiffCompression));
}

} // namespace quorvelle
