#pragma once

#include "core/steps/ToolID.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <set>
#include <vector>

namespace quorvelle {

enum class ToolCapability {
    resizeImages,
    convertImages,
    inspectMetadata,
    stripMetadata,
    optimizeJPEG,
    optimizePNG,
    encodeJPEG,
    compressPDF,
    rotatePDF,
    extractPDFText,
    convertVideo,
    convertAudio,
    encodeJXL,
    decodeJXL,
    encodeGIF,
};

QString toRaw(ToolCapability capability);
std::optional<ToolCapability> toolCapabilityFromRaw(const QString& raw);

struct ToolDefinition {
    ToolID id = ToolID::imageMagick;
    QString displayName;
    QString formula;
    QStringList executableNames;
    QString upstreamURL;
    QString licenseSummary;
    std::set<ToolCapability> capabilities;
    bool isKegOnly = false;

    friend bool operator==(const ToolDefinition&, const ToolDefinition&) = default;

    QJsonObject toJson() const;
    static std::optional<ToolDefinition> fromJson(const QJsonObject& object);

    // "info", "--json=v2", then each definition's formula in the order given.
    static QStringList brewInfoArguments(const std::vector<ToolDefinition>& definitions);
};

// The catalog: ten entries in ToolID order, built once and read-only afterwards.
const std::vector<ToolDefinition>& toolDefinitions();

// The catalog entry of a tool.
const ToolDefinition& definition(ToolID tool);

} // namespace quorvelle
