#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <set>
#include <vector>

namespace quorvelle {

// The ten managed tools, in declaration order.
enum class ToolID {
    imageMagick,
    exifTool,
    jpegOptim,
    oxiPng,
    mozJPEG,
    qpdf,
    poppler,
    ffmpeg,
    jpegXL,
    gifski
};

inline constexpr std::array<ToolID, 10> allToolIDs = {
    ToolID::imageMagick, ToolID::exifTool, ToolID::jpegOptim, ToolID::oxiPng, ToolID::mozJPEG,
    ToolID::qpdf,        ToolID::poppler,  ToolID::ffmpeg,    ToolID::jpegXL, ToolID::gifski};

QString toRaw(ToolID tool);
std::optional<ToolID> toolIDFromRaw(const QString& raw);

// Stable listing order of tools elsewhere in the system: ascending by raw value.
bool toolRawLess(ToolID a, ToolID b);
std::vector<ToolID> sortedByRawValue(std::vector<ToolID> tools);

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
