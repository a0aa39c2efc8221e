/*
 * Stores the metadata removal settings as JSON, reads them back and sums them up in one line. The
 * summary follows the removeAll flag: when it is set the text lists what is kept, otherwise what
 * is removed. The preset is stored, compared and hashed, but it doesn't influence the text.
 */
#include "core/steps/StripMetadataParameters.h"

#include "core/text/CanonicalJson.h"
#include "core/text/EnumTable.h"

#include <QHashFunctions>
#include <QStringList>

namespace quorvelle {

namespace {
// These strings are the stored form of the preset, so existing records depend on them.
constexpr auto presets = enumTable<MetadataPreset>({
    {MetadataPreset::privacyClean, "privacyClean"},
    {MetadataPreset::removeEverythingSafe, "removeEverythingSafe"},
    {MetadataPreset::custom, "custom"},
});
} // namespace

QString toRaw(MetadataPreset preset) {
    return rawOf(presets, preset);
}

std::optional<MetadataPreset> metadataPresetFromRaw(const QString& raw) {
    return caseFromRaw(presets, raw);
}

// Writes the category flags even when removeAll makes them irrelevant, so a custom selection
// survives turning removeAll on and off again.
std::optional<QByteArray> StripMetadataParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("preset", toRaw(preset));
    json.insert("removeAll", removeAll);
    json.insert("removeLocation", removeLocation);
    json.insert("removeCamera", removeCamera);
    json.insert("removeDescriptive", removeDescriptive);
    json.insert("removeEditingHistory", removeEditingHistory);
    json.insert("removeThumbnails", removeThumbnails);
    json.insert("preserveColorProfile", preserveColorProfile);
    json.insert("preserveCopyright", preserveCopyright);
    json.insert("preserveEmbeddedDates", preserveEmbeddedDates);
    json.insert("preserveFileModificationDate", preserveFileModificationDate);
    return json.toBytes();
}

// The eleven keys must match those in encodedData; one failed read discards the partly filled
// record.
std::optional<StripMetadataParameters> StripMetadataParameters::decodeFromData(const QByteArray& data) {
    const auto r = JsonRecordReader::parse(data);
    StripMetadataParameters p;
    if (!r || !r->read("preset", p.preset, metadataPresetFromRaw) || !r->read("removeAll", p.removeAll) ||
        !r->read("removeLocation", p.removeLocation) || !r->read("removeCamera", p.removeCamera) ||
        !r->read("removeDescriptive", p.removeDescriptive) ||
        !r->read("removeEditingHistory", p.removeEditingHistory) ||
        !r->read("removeThumbnails", p.removeThumbnails) ||
        !r->read("preserveColorProfile", p.preserveColorProfile) ||
        !r->read("preserveCopyright", p.preserveCopyright) ||
        !r->read("preserveEmbeddedDates", p.preserveEmbeddedDates) ||
        !r->read("preserveFileModificationDate", p.preserveFileModificationDate))
        return std::nullopt;
    return p;
}

QString StripMetadataParameters::summary() const {
    QStringList items;
    // This branch returns in both cases, so the category flags are ignored here and the list below
    // starts empty. The defaults keep just the color profile and give "Remove all, keep color
    // profile".
    if (removeAll) {
        if (preserveColorProfile)
            items << QStringLiteral("color profile");
        if (preserveCopyright)
            items << QStringLiteral("copyright");
        if (preserveEmbeddedDates)
            items << QStringLiteral("dates");
        if (items.isEmpty())
            return QStringLiteral("Remove all removable metadata");
        return QStringLiteral("Remove all, keep ") + items.join(QStringLiteral(", "));
    }
    // Keep flags don't show up from here on. With location and camera alone set, the text is
    // "Remove location, camera".
    if (removeLocation)
        items << QStringLiteral("location");
    if (removeCamera)
        items << QStringLiteral("camera");
    if (removeDescriptive)
        items << QStringLiteral("descriptions");
    if (removeEditingHistory)
        items << QStringLiteral("history");
    if (removeThumbnails)
        items << QStringLiteral("thumbnails");
    // The same combination of flags makes StripMetadataStep::apply skip the file.
    if (items.isEmpty())
        return QStringLiteral("Nothing selected to remove");
    return QStringLiteral("Remove ") + items.join(QStringLiteral(", "));
}

// The preset counts too, matching the defaulted ==: privacyClean() and removeEverythingSafe() have
// equal flags but are different records.
std::size_t qHash(const StripMetadataParameters& p, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(p.preset), p.removeAll, p.removeLocation, p.removeCamera,
                      p.removeDescriptive, p.removeEditingHistory, p.removeThumbnails, p.preserveColorProfile,
                      p.preserveCopyright, p.preserveEmbeddedDates, p.preserveFileModificationDate);
}

} // namespace quorvelle
