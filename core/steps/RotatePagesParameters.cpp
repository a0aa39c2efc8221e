#include "core/steps/RotatePagesParameters.h"

#include "core/steps/RawValues.h"
#include "core/text/CanonicalJson.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
constexpr std::array<const char*, 3> raws = {"right", "left", "upsideDown"};
constexpr std::array<const char*, 3> names = {"90° Right", "90° Left", "180°"};
} // namespace

QString toRaw(PageRotation rotation) {
    return rawValue(raws, rotation);
}

std::optional<PageRotation> pageRotationFromRaw(const QString& raw) {
    return caseFromRaw<PageRotation>(raws, raw);
}

QString displayName(PageRotation rotation) {
    return QString::fromUtf8(names[static_cast<std::size_t>(rotation)]);
}

std::optional<QByteArray> RotatePagesParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("rotation", toRaw(rotation));
    return json.toBytes();
}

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

QString RotatePagesParameters::detailText() const {
    return QStringLiteral("Rotate all pages ") + displayName(rotation).toLower();
}

std::size_t qHash(const RotatePagesParameters& p, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(p.rotation));
}

} // namespace quorvelle
