#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvelle {

// The compress-PDF step has no settings: every record equals every other.
struct CompressPDFParameters {
    friend bool operator==(const CompressPDFParameters&, const CompressPDFParameters&) = default;

    // Always "{}".
    std::optional<QByteArray> encodedData() const;
    // Any bytes that are one JSON value decode; empty bytes or other text do not.
    static std::optional<CompressPDFParameters> decodeFromData(const QByteArray& data);

    // "Lossless".
    QString summary() const;
};

inline std::size_t qHash(const CompressPDFParameters&, std::size_t seed = 0) {
    return seed;
}

} // namespace quorvelle
