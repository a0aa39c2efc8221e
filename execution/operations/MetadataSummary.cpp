/*
 * Sorts the key names of ExifTool's JSON into metadata categories. fromExifToolJSON parses the
 * bytes and hands the keys of the first object to addCategories, which only inserts into a set, so
 * neither key order nor repeated matches matter. The values behind the keys are not read.
 */
#include "execution/operations/MetadataSummary.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quorvelle {

namespace {

void addCategories(const QString& key, std::set<MetadataCategory>& categories) {
    const QString k = key.toLower();
    const auto starts = [&](const char* s) { return k.startsWith(QLatin1String(s)); };
    const auto ends = [&](const char* s) { return k.endsWith(QLatin1String(s)); };
    const auto contains = [&](const char* s) { return k.contains(QLatin1String(s)); };
    const auto is = [&](const char* s) { return k == QLatin1String(s); };
    if (starts("gps:") || contains(":gps"))
        categories.insert(MetadataCategory::location);
    if (is("exif:make") || is("exif:model") || contains("lensmodel") || contains("makernotes"))
        categories.insert(MetadataCategory::camera);
    if (starts("xmp:") || starts("xmp-dc:") || starts("iptc:") || is("exif:imagedescription") ||
        is("exif:usercomment"))
        categories.insert(MetadataCategory::descriptive);
    if (contains("copyright") || ends(":rights"))
        categories.insert(MetadataCategory::copyright);
    // The leading colon makes the whole tag name match: "EXIF:CreateDate" counts, a longer name
    // that merely ends in "createdate" does not.
    if (ends(":datetimeoriginal") || ends(":createdate"))
        categories.insert(MetadataCategory::dates);
    if (starts("icc_profile:") || starts("icc-header:"))
        categories.insert(MetadataCategory::colorProfile);
    if (ends(":orientation"))
        categories.insert(MetadataCategory::orientation);
    if (contains("thumbnailimage") || contains("previewimage"))
        categories.insert(MetadataCategory::thumbnails);
    if (contains("xmpmm") || starts("photoshop:"))
        categories.insert(MetadataCategory::editingHistory);
}

} // namespace

std::expected<std::optional<MetadataSummary>, MetadataSummary::NotJSON>
MetadataSummary::fromExifToolJSON(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(NotJSON{error.errorString()});
    if (!document.isArray() || document.array().isEmpty())
        return std::nullopt;
    const QJsonArray array = document.array();
    // One item that is not an object rejects the whole array, even when the first is usable:
    // [{"EXIF:Make": "A"}, 1] gives nothing.
    for (const QJsonValue& item : array)
        if (!item.isObject())
            return std::nullopt;
    MetadataSummary summary;
    const QJsonObject first = array.first().toObject();
    for (auto it = first.begin(); it != first.end(); ++it)
        addCategories(it.key(), summary.categories);
    return summary;
}

std::size_t qHash(const MetadataSummary& summary, std::size_t seed) {
    // Folds the set into a bit mask, so equal sets hash equally: categories with the values 0 and
    // 2 give binary 101, which is 5. The enumerator values must stay below the bit width of
    // std::size_t, since a larger shift is undefined.
    std::size_t bits = 0;
    for (MetadataCategory category : summary.categories)
        bits |= std::size_t{1} << static_cast<int>(category);
    return qHashMulti(seed, bits);
}

} // namespace quorvelle
