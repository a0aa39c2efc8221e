/*
 * Encodes and decodes a settings record without fields, so only the form of the bytes is checked.
 */
#include "core/steps/CompressPDFParameters.h"

#include "core/text/CanonicalJson.h"

namespace quorvelle {

std::optional<QByteArray> CompressPDFParameters::encodedData() const {
    return CanonicalJsonObject{}.toBytes();
}

std::optional<CompressPDFParameters> CompressPDFParameters::decodeFromData(const QByteArray& data) {
    // The parsed content is dropped: {"level":3} decodes, and is encoded again as {}.
    if (!parseJsonValue(data))
        return std::nullopt;
    return CompressPDFParameters{};
}

QString CompressPDFParameters::summary() const {
    return QStringLiteral("Lossless");
}

} // namespace quorvelle
