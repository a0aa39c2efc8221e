/*
 * Holds a fixed table of external command-line tools and converts its entries to and from JSON.
 * makeCatalog writes the table, toolDefinitions builds it on the first call and keeps that one
 * copy, and definition searches it, so the references both hand out last as long as the static
 * vector does. toJson and fromJson must agree on the same eight keys. Capabilities travel between
 * them as the strings in capabilityCases.
 */
#include "execution/process/ToolCatalog.h"

#include "core/text/EnumTable.h"

#include <QJsonArray>
#include <algorithm>
#include <cstdlib>

namespace quorvelle {

namespace {

// Read in both directions, by toRaw and toolCapabilityFromRaw. Renaming a string here makes
// fromJson reject a whole definition that still carries the old one, and a new enumerator needs
// its own row.
constexpr auto capabilityCases = enumTable<ToolCapability>({
    {ToolCapability::resizeImages, "resizeImages"},
    {ToolCapability::convertImages, "convertImages"},
    {ToolCapability::inspectMetadata, "inspectMetadata"},
    {ToolCapability::stripMetadata, "stripMetadata"},
    {ToolCapability::optimizeJPEG, "optimizeJPEG"},
    {ToolCapability::optimizePNG, "optimizePNG"},
    {ToolCapability::encodeJPEG, "encodeJPEG"},
    {ToolCapability::compressPDF, "compressPDF"},
    {ToolCapability::rotatePDF, "rotatePDF"},
    {ToolCapability::extractPDFText, "extractPDFText"},
    {ToolCapability::convertVideo, "convertVideo"},
    {ToolCapability::convertAudio, "convertAudio"},
    {ToolCapability::encodeJXL, "encodeJXL"},
    {ToolCapability::decodeJXL, "decodeJXL"},
    {ToolCapability::encodeGIF, "encodeGIF"},
});

std::vector<ToolDefinition> makeCatalog() {
    using C = ToolCapability;
    // The values are positional and follow the member order of ToolDefinition. Several neighbours
    // are plain strings, so swapping a display name and a formula would still compile. The formula
    // need not match the executables: "jpeg-xl" provides cjxl and djxl.
    return {
        {ToolID::imageMagick,
         toolDisplayName(ToolID::imageMagick),
         "imagemagick",
         {"magick"},
         "https://imagemagick.org",
         "ImageMagick License: a permissive, Apache-style open source license.",
         {C::resizeImages, C::convertImages},
         false},
        {ToolID::exifTool,
         toolDisplayName(ToolID::exifTool),
         "exiftool",
         {"exiftool"},
         "https://exiftool.org",
         "Perl Artistic License or GPL. Free and open source.",
         {C::inspectMetadata, C::stripMetadata},
         false},
        {ToolID::jpegOptim,
         toolDisplayName(ToolID::jpegOptim),
         "jpegoptim",
         {"jpegoptim"},
         "https://github.com/tjko/jpegoptim",
         "GPL-3.0. Free and open source.",
         {C::optimizeJPEG},
         false},
        {ToolID::oxiPng,
         toolDisplayName(ToolID::oxiPng),
         "oxipng",
         {"oxipng"},
         "https://github.com/shssoichiro/oxipng",
         "MIT. Free and open source.",
         {C::optimizePNG},
         false},
        {ToolID::mozJPEG,
         toolDisplayName(ToolID::mozJPEG),
         "mozjpeg",
         {"cjpeg"},
         "https://github.com/mozilla/mozjpeg",
         "IJG, zlib, and BSD-3-Clause licenses. Free and open source.",
         {C::encodeJPEG},
         true},
        {ToolID::qpdf,
         toolDisplayName(ToolID::qpdf),
         "qpdf",
         {"qpdf"},
         "https://qpdf.sourceforge.io",
         "Apache-2.0. Free and open source.",
         {C::compressPDF, C::rotatePDF},
         false},
        {ToolID::poppler,
         toolDisplayName(ToolID::poppler),
         "poppler",
         {"pdftotext"},
         "https://poppler.freedesktop.org",
         "GPL-2.0 or GPL-3.0. Free and open source.",
         {C::extractPDFText},
         false},
        {ToolID::ffmpeg,
         toolDisplayName(ToolID::ffmpeg),
         "ffmpeg",
         {"ffmpeg"},
         "https://ffmpeg.org",
         "GPL-2.0 or later as built by Homebrew (it includes x264). Free and open source.",
         {C::convertVideo, C::convertAudio},
         false},
        {ToolID::jpegXL,
         toolDisplayName(ToolID::jpegXL),
         "jpeg-xl",
         {"cjxl", "djxl"},
         "https://jpeg.org/jpegxl",
         "BSD-3-Clause. Free and open source.",
         {C::encodeJXL, C::decodeJXL},
         false},
        {ToolID::gifski,
         toolDisplayName(ToolID::gifski),
         "gifski",
         {"gifski"},
         "https://gif.ski",
         "AGPL-3.0. Free and open source.",
         {C::encodeGIF},
         false},
    };
}

} // namespace

QString toRaw(ToolCapability capability) {
    return rawOf(capabilityCases, capability);
}

std::optional<ToolCapability> toolCapabilityFromRaw(const QString& raw) {
    return caseFromRaw(capabilityCases, raw);
}

QJsonObject ToolDefinition::toJson() const {
    QJsonArray capabilityArray;
    // The set iterates in enumerator order, not insertion order, so equal definitions give equal
    // arrays; reordering ToolCapability changes the output.
    for (ToolCapability capability : capabilities)
        capabilityArray.append(toRaw(capability));
    return {
        {"id", toRaw(id)},
        {"displayName", displayName},
        {"formula", formula},
        {"executableNames", QJsonArray::fromStringList(executableNames)},
        {"upstreamURL", upstreamURL},
        {"licenseSummary", licenseSummary},
        {"capabilities", capabilityArray},
        {"isKegOnly", isKegOnly},
    };
}

std::optional<ToolDefinition> ToolDefinition::fromJson(const QJsonObject& object) {
    // Types are checked before anything is read because QJsonValue turns a missing or mistyped
    // value into an empty string, an empty array or false, which would pass for real data. An
    // empty string is still accepted, and unknown keys are ignored.
    for (const char* key : {"displayName", "formula", "upstreamURL", "licenseSummary", "id"})
        if (!object.value(QLatin1String(key)).isString())
            return std::nullopt;
    if (!object.value("executableNames").isArray() || !object.value("capabilities").isArray() ||
        !object.value("isKegOnly").isBool())
        return std::nullopt;

    ToolDefinition result;
    const auto tool = toolIDFromRaw(object.value("id").toString());
    if (!tool)
        return std::nullopt;
    result.id = *tool;
    result.displayName = object.value("displayName").toString();
    result.formula = object.value("formula").toString();
    result.upstreamURL = object.value("upstreamURL").toString();
    result.licenseSummary = object.value("licenseSummary").toString();
    result.isKegOnly = object.value("isKegOnly").toBool();
    // One element that isn't a string rejects the whole definition, while an empty array passes
    // and leaves the list empty.
    for (const QJsonValue& name : object.value("executableNames").toArray()) {
        if (!name.isString())
            return std::nullopt;
        result.executableNames.append(name.toString());
    }
    for (const QJsonValue& raw : object.value("capabilities").toArray()) {
        // An unrecognised capability also fails the whole definition instead of being skipped.
        // Duplicates collapse in the set: "encodeGIF" listed twice is stored once.
        const auto capability = raw.isString() ? toolCapabilityFromRaw(raw.toString()) : std::nullopt;
        if (!capability)
            return std::nullopt;
        result.capabilities.insert(*capability);
    }
    return result;
}

QStringList ToolDefinition::brewInfoArguments(const std::vector<ToolDefinition>& definitions) {
    // For qpdf followed by jpegXL the result is info, --json=v2, qpdf, jpeg-xl. An empty list
    // leaves just the first two arguments, and duplicates are kept.
    QStringList arguments{"info", "--json=v2"};
    for (const ToolDefinition& entry : definitions)
        arguments.append(entry.formula);
    return arguments;
}

const std::vector<ToolDefinition>& toolDefinitions() {
    // A local static is initialised on the first call, even when several threads arrive together,
    // so toolDisplayName isn't called during program start-up on the catalog's behalf.
    static const std::vector<ToolDefinition> catalog = makeCatalog();
    return catalog;
}

const ToolDefinition& definition(ToolID tool) {
    // Returns a reference into the static catalog, not a copy. A ToolID added without an entry in
    // makeCatalog falls through the loop and ends the program.
    for (const ToolDefinition& entry : toolDefinitions())
        if (entry.id == tool)
            return entry;
    std::abort(); // every ToolID has an entry
}

} // namespace quorvelle
