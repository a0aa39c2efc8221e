/*
 * Holds the lookups and record methods behind the audio conversion settings. One table gives each
 * format its stored string, label, file extension and bitrates, and a smaller one gives the
 * qualities their stored strings. Saving writes those strings as JSON, and loading maps them back
 * through the same tables. The summary text is built on the bitrate lookup, which in turn depends
 * on the lossless test.
 */
#include "core/steps/ConvertAudioParameters.h"

#include "core/text/CanonicalJson.h"
#include "core/text/EnumTable.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
struct FormatRow {
    AudioFormat value;
    const char* raw;
    const char* name;
    const char* extension;
    std::array<std::int64_t, 3> bitrates; // by quality; 0 for the lossless formats
};
constexpr auto formats = enumTable<FormatRow>({
    {AudioFormat::mp3, "mp3", "MP3", "mp3", {128, 192, 320}},
    {AudioFormat::aac, "aac", "AAC (.m4a)", "m4a", {96, 160, 256}},
    {AudioFormat::wav, "wav", "WAV", "wav", {0, 0, 0}},
    {AudioFormat::flac, "flac", "FLAC", "flac", {0, 0, 0}},
    {AudioFormat::opus, "opus", "Opus", "opus", {64, 96, 160}},
});
constexpr auto qualities = enumTable<AudioQuality>({
    {AudioQuality::smaller, "smaller"},
    {AudioQuality::standard, "standard"},
    {AudioQuality::high, "high"},
});
} // namespace

QString toRaw(AudioFormat format) {
    return rawOf(formats, format);
}

std::optional<AudioFormat> audioFormatFromRaw(const QString& raw) {
    return caseFromRaw(formats, raw);
}

QString summaryName(AudioFormat format) {
    return displayNameOf(formats, format);
}

QString fileExtension(AudioFormat format) {
    return QString::fromLatin1(rowOf(formats, format).extension);
}

// Must agree with the rows whose bitrates are 0. A lossless format left out here would be
// summarised as 0 kbps.
bool isLossless(AudioFormat format) {
    return format == AudioFormat::wav || format == AudioFormat::flac;
}

QString toRaw(AudioQuality quality) {
    return rawOf(qualities, quality);
}

std::optional<AudioQuality> audioQualityFromRaw(const QString& raw) {
    return caseFromRaw(qualities, raw);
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
    // The record starts with the default settings, but both keys have to be read successfully
    // before it is returned, so a half-filled record never leaves this function.
    if (!reader || !reader->read("format", record.format, audioFormatFromRaw) ||
        !reader->read("quality", record.quality, audioQualityFromRaw))
        return std::nullopt;
    return record;
}

std::optional<std::int64_t> ConvertAudioParameters::bitrateKbps() const {
    if (isLossless(format))
        return std::nullopt;
    // The quality's enumerator value is the array index, so the order smaller, standard, high must
    // match the columns. MP3 at standard quality takes index 1 of {128, 192, 320}, which gives
    // 192.
    return rowOf(formats, format).bitrates[static_cast<std::size_t>(quality)];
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
