#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace quorvelle {

enum class AudioFormat { mp3, aac, wav, flac, opus };

inline constexpr std::array<AudioFormat, 5> allAudioFormats = {
    AudioFormat::mp3, AudioFormat::aac, AudioFormat::wav, AudioFormat::flac, AudioFormat::opus};

QString toRaw(AudioFormat format);
std::optional<AudioFormat> audioFormatFromRaw(const QString& raw);
// "MP3", "AAC (.m4a)", "WAV", "FLAC", "Opus".
QString summaryName(AudioFormat format);
// "mp3", "m4a", "wav", "flac", "opus".
QString fileExtension(AudioFormat format);
// WAV and FLAC.
bool isLossless(AudioFormat format);

enum class AudioQuality { smaller, standard, high };

inline constexpr std::array<AudioQuality, 3> allAudioQualities = {AudioQuality::smaller,
                                                                  AudioQuality::standard, AudioQuality::high};

QString toRaw(AudioQuality quality);
std::optional<AudioQuality> audioQualityFromRaw(const QString& raw);

// The convert-audio step's settings.
struct ConvertAudioParameters {
    AudioFormat format = AudioFormat::mp3;
    AudioQuality quality = AudioQuality::standard;

    friend bool operator==(const ConvertAudioParameters&, const ConvertAudioParameters&) = default;

    std::optional<QByteArray> encodedData() const;
    static std::optional<ConvertAudioParameters> decodeFromData(const QByteArray& data);

    // The target bitrate; nothing for the lossless formats.
    std::optional<std::int64_t> bitrateKbps() const;

    // "MP3 · 192 kbps", or the format's name alone when lossless.
    QString summary() const;
};

std::size_t qHash(const ConvertAudioParameters& parameters, std::size_t seed = 0);

} // namespace quorvelle
