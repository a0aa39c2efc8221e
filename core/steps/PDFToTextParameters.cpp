#include "core/steps/PDFToTextParameters.h"

#include "core/steps/RawValues.h"
#include "core/text/CanonicalJson.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
constexpr std::array<const char*, 2> raws = {"readingOrder", "keepLayout"};
constexpr std::array<const char*, 2> names = {"Reading Order", "Keep Layout"};
} // namespace

QString toRaw(PDFTextLayout layout) {
    return rawValue(raws, layout);
}

std::optional<PDFTextLayout> pdfTextLayoutFromRaw(const QString& raw) {
    return caseFromRaw<PDFTextLayout>(raws, raw);
}

QString displayName(PDFTextLayout layout) {
    return rawValue(names, layout);
}

std::optional<QByteArray> PDFToTextParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("layout", toRaw(layout));
    return json.toBytes();
}

std::optional<PDFToTextParameters> PDFToTextParameters::decodeFromData(const QByteArray& data) {
    const auto reader = JsonRecordReader::parse(data);
    PDFToTextParameters record;
    if (!reader || !reader->read("layout", record.layout, pdfTextLayoutFromRaw))
        return std::nullopt;
    return record;
}

QString PDFToTextParameters::summary() const {
    return displayName(layout);
}

QString PDFToTextParameters::detailText() const {
    return QStringLiteral("Text from PDF, ") + displayName(layout).toLower();
}

std::size_t qHash(const PDFToTextParameters& p, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(p.layout));
}

} // namespace quorvelle
