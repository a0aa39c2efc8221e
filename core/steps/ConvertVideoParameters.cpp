#include "core/steps/ConvertVideoParameters.h"

#include "core/steps/GIFEncoding.h"
#include "core/steps/RawValues.h"
#include "core/text/CanonicalJson.h"

#include <QHashFunctions>
#include <QStringList>

namespace quorvelle {

namespace {
constexpr std::array<const char*, 4> presetRaws = {"webMP4", "smallerMP4", "audioOnly", "gif"};
constexpr std::array<const char*, 4> presetLabels = {"MP4 for Web", "Smaller MP4", "Audio Only",
                                                     "Animated GIF"};
constexpr std::array<const char*, 4> sizeRaws = {"original", "fullHD", "hd", "sd"};
constexpr std::array<const char*, 4> sizeLabels = {"", "1080p", "720p", "480p"};
constexpr std::array<std::int64_t, 4> sizeBounds = {0, 1920, 1280, 854};
} // namespace

QString toRaw(VideoPreset preset) {
    return rawValue(presetRaws, preset);
}

std::optional<VideoPreset> videoPresetFromRaw(const QString& raw) {
    return caseFromRaw<VideoPreset>(presetRaws, raw);
}

QString summaryLabel(VideoPreset preset) {
    return rawValue(presetLabels, preset);
}

bool isMP4(VideoPreset preset) {
    return preset == VideoPreset::webMP4 || preset == VideoPreset::smallerMP4;
}

QString toRaw(VideoMaxSize size) {
    return rawValue(sizeRaws, size);
}

std::optional<VideoMaxSize> videoMaxSizeFromRaw(const QString& raw) {
    return caseFromRaw<VideoMaxSize>(sizeRaws, raw);
}

std::optional<std::int64_t> longSideBound(VideoMaxSize size) {
    if (size == VideoMaxSize::original)
        return std::nullopt;
    return sizeBounds[static_cast<std::size_t>(size)];
}

QString summaryLabel(VideoMaxSize size) {
    return rawValue(sizeLabels, size);
}

std::optional<QByteArray> ConvertVideoParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("preset", toRaw(preset));
    json.insert("maxSize", toRaw(maxSize));
    json.insert("keepAudio", keepAudio);
    json.insert("gifQuality", gifQuality);
    json.insert("gifFrameRate", gifFrameRate);
    json.insert("gifLongSide", gifLongSide);
    return json.toBytes();
}

std::optional<ConvertVideoParameters> ConvertVideoParameters::decodeFromData(const QByteArray& data) {
    const auto r = JsonRecordReader::parse(data);
    ConvertVideoParameters p;
    if (!r || !r->read("preset", p.preset, videoPresetFromRaw) ||
        !r->read("maxSize", p.maxSize, videoMaxSizeFromRaw) || !r->read("keepAudio", p.keepAudio) ||
        !r->readIfPresent("gifQuality", p.gifQuality) || !r->readIfPresent("gifFrameRate", p.gifFrameRate) ||
        !r->readIfPresent("gifLongSide", p.gifLongSide))
        return std::nullopt;
    p.gifFrameRate = GIFEncoding::boundedFrameRate(p.gifFrameRate);
    p.gifLongSide = GIFEncoding::boundedLongSide(p.gifLongSide);
    return p;
}

std::optional<std::int64_t> ConvertVideoParameters::maxLongSide() const {
    if (preset == VideoPreset::gif)
        return GIFEncoding::boundedLongSide(gifLongSide);
    return longSideBound(maxSize);
}

QString ConvertVideoParameters::summary() const {
    QStringList parts{summaryLabel(preset)};
    if (isMP4(preset) && maxSize != VideoMaxSize::original)
        parts << summaryLabel(maxSize);
    if (preset == VideoPreset::gif) {
        parts << QStringLiteral("%1px").arg(*maxLongSide());
        parts << QStringLiteral("%1 fps").arg(GIFEncoding::boundedFrameRate(gifFrameRate));
        parts << QStringLiteral("quality %1%").arg(GIFEncoding::gifskiQuality(gifQuality));
    }
    if (isMP4(preset) && !keepAudio)
        parts << QStringLiteral("No sound");
    return parts.join(QStringLiteral(" · "));
}

QString ConvertVideoParameters::stepDescription() const {
    return summary() + QStringLiteral(" with ") +
           (preset == VideoPreset::gif ? QStringLiteral("FFmpeg and gifski") : QStringLiteral("FFmpeg"));
}

std::size_t qHash(const ConvertVideoParameters& p, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(p.preset), static_cast<int>(p.maxSize), p.keepAudio,
                      p.gifQuality, p.gifFrameRate, p.gifLongSide);
}

} // namespace quorvelle
