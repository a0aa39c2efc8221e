/*
 * Holds the text layout setting's conversions: a raw name for storage, a display name for the
 * interface, and JSON for the whole record. One table feeds both names, so a layout's row serves
 * storage and display together.
 */
#include "core/steps/PDFToTextParameters.h"

#include "core/text/CanonicalJson.h"
#include "core/text/EnumTable.h"

#include <QHashFunctions>

namespace quorvelle {

namespace {
// The second column is written to stored data and must stay stable; the third is only shown and
// can be reworded.
constexpr auto layouts = enumTable<PDFTextLayout>({
    {PDFTextLayout::readingOrder, "readingOrder", "Reading Order"},
    {PDFTextLayout::keepLayout, "keepLayout", "Keep Layout"},
});
} // namespace

QString toRaw(PDFTextLayout layout) {
    return rawOf(layouts, layout);
}

std::optional<PDFTextLayout> pdfTextLayoutFromRaw(const QString& raw) {
    return caseFromRaw(layouts, raw);
}

QString displayName(PDFTextLayout layout) {
    return displayNameOf(layouts, layout);
}

std::optional<QByteArray> PDFToTextParameters::encodedData() const {
    CanonicalJsonObject json;
    json.insert("layout", toRaw(layout));
    return json.toBytes();
}

std::optional<PDFToTextParameters> PDFToTextParameters::decodeFromData(const QByteArray& data) {
    const auto reader = JsonRecordReader::parse(data);
    PDFToTextParameters record;
    // A missing reader or a failed layout read gives no record, not one with the default layout.
    if (!reader || !reader->read("layout", record.layout, pdfTextLayoutFromRaw))
        return std::nullopt;
    return record;
}

QString PDFToTextParameters::summary() const {
    return displayName(layout);
}

QString PDFToTextParameters::detailText() const {
    // Lowercased to fit inside the sentence: Keep Layout becomes “Text from PDF, keep layout”.
    return QStringLiteral("Text from PDF, ") + displayName(layout).toLower();
}

std::size_t qHash(const PDFToTextParameters& p, std::size_t seed) {
    return qHashMulti(seed, static_cast<int>(p.layout));
}

} // namespace quorvelle
