#include "core/steps/ConvertAudioParameters.h"

#include "core/steps/RawValues.h"
#include "core/text/CanonicalJson.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
constexpr std::array<const char*, 5> formatRaws = {"mp3", "aac", "wav", "flac", "opus"};
constexpr std::array<const char*, 5> formatNames = {"MP3", "AAC (.m4a)", "WAV", "FLAC", "Opus"};
constexpr std::array<const char*, 5> formatExtensions = {"mp3", "m4a", "wav", "flac", "opus"};
constexpr std::array<const char*, 3> qualityRaws = {"smaller", "standard", "high"};
// By format, then quality; 0 for the lossless formats.
constexpr std::array<std::array<std::int64_t, 3>, 5> bitrates = {
    {{128, 192, 320}, {96, 160, 256}, {0, 0, 0}, {0, 0, 0}, {64, 96, 160}}};
} // namespace

QString toRaw(AudioFormat format) {
    return rawValue(formatRaws, format);
}

std::optional<AudioFormat> audioFormatFromRaw(const QString& raw) {
    return caseFromRaw<AudioFormat>(formatRaws, raw);
}

QString summaryName(AudioFormat format) {
    return QString::fromUtf8(formatNames[static_cast<std::size_t>(format)]);
}

QString fileExtension(AudioFormat format) {
    return rawValue(formatExtensions, format);
}

bool isLossless(AudioFormat format) {
    return format == AudioFormat::wav || format == AudioFormat::flac;
}

QString toRaw(AudioQuality quality) {
    return rawValue(qualityRaws, quality);
}

std::optional<AudioQuality> audioQualityFromRaw(const QString& raw) {
    return caseFromRaw<AudioQuality>(qualityRaws, raw);
}

std::optional<QByteArray> ConvertAudioParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("format", toRaw(format));
    json.insert("quality", toRaw(quality));
    return json.toBytes();
}

std::optional<ConvertAudioParameters> ConvertAudioParameters::decodeFromData(const QByteArray& data) {
    const auto reader = JsonRecordReader::parse(data);
    ConvertAudioParameters record;
    if (!reader || !reader->read("format", record.format, audioFormatFromRaw) ||
        !reader->read("quality", record.quality, audioQualityFromRaw))
        return std::nullopt;
    return record;
}

std::optional<std::int64_t> ConvertAudioParameters::bitrateKbps() const {
    if (isLossless(format))
        return std::nullopt;
    return bitrates[static_cast<std::size_t>(format)][static_cast<std::size_t>(quality)];
}

QString ConvertAudioParameters::summary() const {
    const std::optional<std::int64_t> bitrate = bitrateKbps();
    if (!bitrate)
        return summaryName(format);
    return summaryName(format) + QStringLiteral(" · %1 kbps").arg(*bitrate);
}

std::size_t qHash(const ConvertAudioParameters& p, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(p.format), static_cast<int>(p.quality));
}

} // namespace quorvelle
