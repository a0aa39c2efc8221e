#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace quorvelle {

enum class VideoPreset { webMP4, smallerMP4, audioOnly, gif };

inline constexpr std::array<VideoPreset, 4> allVideoPresets = {VideoPreset::webMP4, VideoPreset::smallerMP4,
                                                               VideoPreset::audioOnly, VideoPreset::gif};

QString toRaw(VideoPreset preset);
std::optional<VideoPreset> videoPresetFromRaw(const QString& raw);
// "MP4 for Web", "Smaller MP4", "Audio Only", "Animated GIF".
QString summaryLabel(VideoPreset preset);
bool isMP4(VideoPreset preset);

enum class VideoMaxSize { original, fullHD, hd, sd };

inline constexpr std::array<VideoMaxSize, 4> allVideoMaxSizes = {VideoMaxSize::original, VideoMaxSize::fullHD,
                                                                 VideoMaxSize::hd, VideoMaxSize::sd};

QString toRaw(VideoMaxSize size);
std::optional<VideoMaxSize> videoMaxSizeFromRaw(const QString& raw);
// 1920, 1280, 854; nothing for `original`.
std::optional<std::int64_t> longSideBound(VideoMaxSize size);
// "1080p", "720p", "480p"; empty for `original`.
QString summaryLabel(VideoMaxSize size);

// The convert-video step's settings. The GIF fields are normalised when read (see decodeFromData).
struct ConvertVideoParameters {
    VideoPreset preset = VideoPreset::webMP4;
    VideoMaxSize maxSize = VideoMaxSize::original;
    bool keepAudio = true;
    double gifQuality = 0.9;
    std::int64_t gifFrameRate = 12;
    std::int64_t gifLongSide = 640;

    friend bool operator==(const ConvertVideoParameters&, const ConvertVideoParameters&) = default;

    // Nothing when gifQuality is not finite.
    std::optional<QByteArray> encodedData() const;
    // preset, maxSize and keepAudio are required. The GIF keys may be absent or null (then the defaults);
    // a frame rate is clamped to 1…50 and a long side to 32…1920, made even.
    static std::optional<ConvertVideoParameters> decodeFromData(const QByteArray& data);

    // The bound of the picture's long side: the GIF long side for `gif`, else that of maxSize.
    std::optional<std::int64_t> maxLongSide() const;

    // "MP4 for Web", "Smaller MP4 · 720p · No sound", "Animated GIF · 640px · 12 fps · quality 90%".
    QString summary() const;
    // The summary followed by " with " and the tools that carry it out.
    QString stepDescription() const;
};

std::size_t qHash(const ConvertVideoParameters& parameters, std::size_t seed = 0);

} // namespace quorvelle
