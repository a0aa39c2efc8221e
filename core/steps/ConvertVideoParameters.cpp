/*
 * Implements the video conversion settings: lookups for presets and size limits, JSON storage,
 * summary texts and hashing. Two tables supply the stored strings and labels, and the size table
 * also holds the pixel limits. The GIF frame rate and long side are brought into range on loading
 * and again when used, because a record can also be filled in directly without being loaded. The
 * longer description is built from the summary, so wording changes show up in both.
 */
#include "core/steps/ConvertVideoParameters.h"

#include "core/steps/GIFEncoding.h"
#include "core/text/CanonicalJson.h"
#include "core/text/EnumTable.h"

#include <QHashFunctions>
#include <QStringList>

namespace quorvelle {

namespace {
constexpr auto presets = enumTable<VideoPreset>({
    {VideoPreset::webMP4, "webMP4", "MP4 for Web"},
    {VideoPreset::smallerMP4, "smallerMP4", "Smaller MP4"},
    {VideoPreset::audioOnly, "audioOnly", "Audio Only"},
    {VideoPreset::gif, "gif", "Animated GIF"},
});
// The limit applies to the longer side of the picture, which is why 720p is listed as 1280 and not
// 720.
struct SizeRow {
    VideoMaxSize value;
    const char* raw;
    const char* name;
    std::int64_t longSide; // 0: the source's
};
constexpr auto sizes = enumTable<SizeRow>({
    {VideoMaxSize::original, "original", "", 0},
    {VideoMaxSize::fullHD, "fullHD", "1080p", 1920},
    {VideoMaxSize::hd, "hd", "720p", 1280},
    {VideoMaxSize::sd, "sd", "480p", 854},
});
} // namespace

QString toRaw(VideoPreset preset) {
    return rawOf(presets, preset);
}

std::optional<VideoPreset> videoPresetFromRaw(const QString& raw) {
    return caseFromRaw(presets, raw);
}

QString summaryLabel(VideoPreset preset) {
    return displayNameOf(presets, preset);
}

bool isMP4(VideoPreset preset) {
    return preset == VideoPreset::webMP4 || preset == VideoPreset::smallerMP4;
}

QString toRaw(VideoMaxSize size) {
    return rawOf(sizes, size);
}

std::optional<VideoMaxSize> videoMaxSizeFromRaw(const QString& raw) {
    return caseFromRaw(sizes, raw);
}

std::optional<std::int64_t> longSideBound(VideoMaxSize size) {
    // Keeps the table's 0 from reaching callers as a real limit of zero pixels. The hd size
    // returns 1280, while the original size returns nothing, meaning no bound.
    if (size == VideoMaxSize::original)
        return std::nullopt;
    return rowOf(sizes, size).longSide;
}

QString summaryLabel(VideoMaxSize size) {
    return displayNameOf(sizes, size);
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
    // The null test comes first, so the later reads in this condition run only on a parsed record.
    if (!r || !r->read("preset", p.preset, videoPresetFromRaw) ||
        !r->read("maxSize", p.maxSize, videoMaxSizeFromRaw) || !r->read("keepAudio", p.keepAudio) ||
        !r->readIfPresent("gifQuality", p.gifQuality) || !r->readIfPresent("gifFrameRate", p.gifFrameRate) ||
        !r->readIfPresent("gifLongSide", p.gifLongSide))
        return std::nullopt;
    // Runs after all reads, so defaults pass through it as well. A stored rate of 100 comes back
    // as 50, which means a loaded record can differ from the one that was saved.
    p.gifFrameRate = GIFEncoding::boundedFrameRate(p.gifFrameRate);
    p.gifLongSide = GIFEncoding::boundedLongSide(p.gifLongSide);
    return p;
}

std::optional<std::int64_t> ConvertVideoParameters::maxLongSide() const {
    // For a GIF the maxSize setting is ignored, even if it holds a smaller limit.
    if (preset == VideoPreset::gif)
        return GIFEncoding::boundedLongSide(gifLongSide);
    return longSideBound(maxSize);
}

QString ConvertVideoParameters::summary() const {
    QStringList parts{summaryLabel(preset)};
    // The original size has an empty label, and adding it would leave a stray separator in the
    // joined text.
    if (isMP4(preset) && maxSize != VideoMaxSize::original)
        parts << summaryLabel(maxSize);
    if (preset == VideoPreset::gif) {
        // The dereference relies on maxLongSide returning a value whenever the preset is gif.
        parts << QStringLiteral("%1px").arg(*maxLongSide());
        parts << QStringLiteral("%1 fps").arg(GIFEncoding::boundedFrameRate(gifFrameRate));
        parts << QStringLiteral("quality %1%").arg(GIFEncoding::gifskiQuality(gifQuality));
    }
    // The sound setting is mentioned only for MP4, so an audio-only or GIF summary never shows it.
    if (isMP4(preset) && !keepAudio)
        parts << QStringLiteral("No sound");
    return parts.join(QStringLiteral(" · "));
}

QString ConvertVideoParameters::stepDescription() const {
    return summary() + QStringLiteral(" with ") +
           (preset == VideoPreset::gif ? QStringLiteral("FFmpeg and gifski") : QStringLiteral("FFmpeg"));
}

std::size_t qHash(const ConvertVideoParameters& p, std::size_t seed) {
    // Hashes the fields as stored, without bounding them, to agree with the equality operator.
    // Rates of 50 and 100 therefore count as different settings although both summaries show 50
    // fps.
    return qHashMulti(seed, static_cast<int>(p.preset), static_cast<int>(p.maxSize), p.keepAudio,
                      p.gifQuality, p.gifFrameRate, p.gifLongSide);
}

} // namespace quorvelle
