#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace quorvelle {

// Which preset the flags came from; the flags alone decide what is stripped.
enum class MetadataPreset { privacyClean, removeEverythingSafe, custom };

inline constexpr std::array<MetadataPreset, 3> allMetadataPresets = {
    MetadataPreset::privacyClean, MetadataPreset::removeEverythingSafe, MetadataPreset::custom};

QString toRaw(MetadataPreset preset);
std::optional<MetadataPreset> metadataPresetFromRaw(const QString& raw);

// The strip-metadata step's settings. With `removeAll` the keep flags say what survives; without it the
// five category flags say what goes.
struct StripMetadataParameters {
    MetadataPreset preset = MetadataPreset::privacyClean;
    bool removeAll = true;
    bool removeLocation = true;
    bool removeCamera = true;
    bool removeDescriptive = true;
    bool removeEditingHistory = true;
    bool removeThumbnails = true;
    bool preserveColorProfile = true;
    bool preserveCopyright = false;
    bool preserveEmbeddedDates = false;
    bool preserveFileModificationDate = false;

    friend bool operator==(const StripMetadataParameters&, const StripMetadataParameters&) = default;

    // The record the Privacy Clean preset stands for (the defaults).
    static StripMetadataParameters privacyClean() { return {}; }
    // The Remove Everything Safe preset: the same flags under its own preset.
    static StripMetadataParameters removeEverythingSafe() {
        StripMetadataParameters record;
        record.preset = MetadataPreset::removeEverythingSafe;
        return record;
    }

    std::optional<QByteArray> encodedData() const;
    static std::optional<StripMetadataParameters> decodeFromData(const QByteArray& data);

    // "Remove all, keep color profile" and the like, from the flags only.
    QString summary() const;
};

std::size_t qHash(const StripMetadataParameters& parameters, std::size_t seed = 0);

} // namespace quorvelle
