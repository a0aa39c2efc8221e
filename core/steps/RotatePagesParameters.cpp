/*
 * Converts the page rotation setting to and from JSON and words it for display. One table supplies
 * both the stored strings and the display names, and the summary and detail text are built from
 * the latter.
 */
#include "core/steps/RotatePagesParameters.h"

#include "core/text/CanonicalJson.h"
#include "core/text/EnumTable.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
// The middle column is the stored form and has to stay stable for existing records; the last
// column can be reworded without affecting decoding.
constexpr auto rotations = enumTable<PageRotation>({
    {PageRotation::right, "right", "90° Right"},
    {PageRotation::left, "left", "90° Left"},
    {PageRotation::upsideDown, "upsideDown", "180°"},
});
} // namespace

QString toRaw(PageRotation rotation) {
    return rawOf(rotations, rotation);
}

std::optional<PageRotation> pageRotationFromRaw(const QString& raw) {
    return caseFromRaw(rotations, raw);
}

QString displayName(PageRotation rotation) {
    return displayNameOf(rotations, rotation);
}

std::optional<QByteArray> RotatePagesParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("rotation", toRaw(rotation));
    return json.toBytes();
}

// A failed parse or read gives no record, rather than one with the default right turn.
std::optional<RotatePagesParameters> RotatePagesParameters::decodeFromData(const QByteArray& data) {
    const auto reader = JsonRecordReader::parse(data);
    RotatePagesParameters record;
    if (!reader || !reader->read("rotation", record.rotation, pageRotationFromRaw))
        return std::nullopt;
    return record;
}

QString RotatePagesParameters::summary() const {
    return displayName(rotation);
}

// Lower-casing affects just the letters, so "180°" passes through unchanged and gives "Rotate all
// pages 180°".
QString RotatePagesParameters::detailText() const {
    return QStringLiteral("Rotate all pages ") + displayName(rotation).toLower();
}

std::size_t qHash(const RotatePagesParameters& p, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(p.rotation));
}

} // namespace quorvelle
