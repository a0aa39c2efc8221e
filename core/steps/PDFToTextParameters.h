#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace quorvelle {

enum class PDFTextLayout { readingOrder, keepLayout };

inline constexpr std::array<PDFTextLayout, 2> allPDFTextLayouts = {PDFTextLayout::readingOrder,
                                                                   PDFTextLayout::keepLayout};

QString toRaw(PDFTextLayout layout);
std::optional<PDFTextLayout> pdfTextLayoutFromRaw(const QString& raw);
// "Reading Order", "Keep Layout".
QString displayName(PDFTextLayout layout);

// The PDF-to-text step's settings.
struct PDFToTextParameters {
    PDFTextLayout layout = PDFTextLayout::readingOrder;

    friend bool operator==(const PDFToTextParameters&, const PDFToTextParameters&) = default;

    std::optional<QByteArray> encodedData() const;
    static std::optional<PDFToTextParameters> decodeFromData(const QByteArray& data);

    // The layout's display name.
    QString summary() const;
    // "Text from PDF, reading order" and the like.
    QString detailText() const;
};

std::size_t qHash(const PDFToTextParameters& parameters, std::size_t seed = 0);

} // namespace quorvelle
