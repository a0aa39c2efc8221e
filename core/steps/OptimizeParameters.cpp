/*
 * Stores the optimize settings as JSON, reads them back, and gives them a summary and a hash. The
 * two enums pass through text tables, so the stored form holds names and not numbers. Encoding and
 * decoding must agree on keys and on the raw names, or saved settings stop loading.
 */
#include "core/steps/OptimizeParameters.h"

#include "core/text/CanonicalJson.h"
#include "core/text/EnumTable.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
// These strings end up in the encoded data, so changing one makes earlier data unreadable.
constexpr auto modes = enumTable<OptimizeMode>({
    {OptimizeMode::lossless, "lossless"},
    {OptimizeMode::smallerFile, "smallerFile"},
});
constexpr auto interlaces = enumTable<PNGInterlace>({
    {PNGInterlace::preserve, "preserve"},
    {PNGInterlace::none, "none"},
});
} // namespace

QString toRaw(OptimizeMode mode) {
    return rawOf(modes, mode);
}

std::optional<OptimizeMode> optimizeModeFromRaw(const QString& raw) {
    return caseFromRaw(modes, raw);
}

QString toRaw(PNGInterlace interlace) {
    return rawOf(interlaces, interlace);
}

std::optional<PNGInterlace> pngInterlaceFromRaw(const QString& raw) {
    return caseFromRaw(interlaces, raw);
}

// Writes every field, including the JPEG ones in lossless mode, so switching modes loses nothing.
std::optional<QByteArray> OptimizeParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("mode", toRaw(mode));
    json.insert("jpegMaxQuality", jpegMaxQuality);
    json.insert("jpegProgressive", jpegProgressive);
    json.insert("pngEffort", toRaw(pngEffort));
    json.insert("pngInterlace", toRaw(pngInterlace));
    return json.toBytes();
}

std::optional<OptimizeParameters> OptimizeParameters::decodeFromData(const QByteArray& data) {
    const auto reader = JsonRecordReader::parse(data);
    OptimizeParameters record;
    // A failed parse must be tested first, since the reads go through the reader. One failed read
    // rejects the whole record, so a half-filled one is never returned.
    if (!reader || !reader->read("mode", record.mode, optimizeModeFromRaw) ||
        !reader->read("jpegMaxQuality", record.jpegMaxQuality) ||
        !reader->read("jpegProgressive", record.jpegProgressive) ||
        !reader->read("pngEffort", record.pngEffort, compressionEffortFromRaw) ||
        !reader->read("pngInterlace", record.pngInterlace, pngInterlaceFromRaw))
        return std::nullopt;
    return record;
}

QString OptimizeParameters::summary() const {
    if (mode == OptimizeMode::lossless)
        return QStringLiteral("Lossless (JPEG and PNG)");
    // The number is shown as stored, even when it is outside the range that the step accepts.
    return QStringLiteral("Smaller file, JPEG max quality %1").arg(jpegMaxQuality);
}

std::size_t qHash(const OptimizeParameters& p, std::size_t seed) {
    // Covers the same five fields that equality compares; a new field belongs here too.
    return qHashMulti(seed, static_cast<int>(p.mode), p.jpegMaxQuality, p.jpegProgressive,
                      static_cast<int>(p.pngEffort), static_cast<int>(p.pngInterlace));
}

} // namespace quorvelle
