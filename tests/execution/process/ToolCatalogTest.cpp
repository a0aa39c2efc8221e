/*
 * Pins down the fixed table of external tools: its order, the executables and Homebrew formula of
 * a tool, and which tool owns which capability. Lookups by id must lead back into that same table.
 * The raw names and the JSON form are checked for exact values, since they are how a definition is
 * written out and read back.
 */
#include "execution/process/ToolCatalog.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

TEST(ToolCatalog, HoldsTheTenToolsInDeclarationOrder) {
    const auto& catalog = toolDefinitions();
    // Stops the test on a wrong size, because the loop uses the same index for the catalog and for
    // allToolIDs.
    ASSERT_EQ(catalog.size(), 10u);
    for (std::size_t i = 0; i < catalog.size(); ++i) {
        SCOPED_TRACE(toRaw(allToolIDs[i]).toStdString());
        EXPECT_EQ(catalog[i].id, allToolIDs[i]);
        // Compares addresses: the lookup must return the catalog's own entry, not an equal copy.
        EXPECT_EQ(&definition(allToolIDs[i]), &catalog[i]);
        EXPECT_TRUE(catalog[i].upstreamURL.startsWith("https://"));
        // JPEG XL has separate programs to encode and decode, so it lists two.
        EXPECT_EQ(catalog[i].executableNames.size(), catalog[i].id == ToolID::jpegXL ? 2 : 1);
        EXPECT_EQ(catalog[i].isKegOnly, catalog[i].id == ToolID::mozJPEG);
    }
    EXPECT_EQ(definition(ToolID::jpegXL).executableNames, (QStringList{"cjxl", "djxl"}));
    EXPECT_EQ(definition(ToolID::mozJPEG).executableNames, QStringList{"cjpeg"});
    EXPECT_EQ(definition(ToolID::poppler).formula, "poppler");
    // The formula name is separate from the raw value, which is "jpegXL" for this tool.
    EXPECT_EQ(definition(ToolID::jpegXL).formula, "jpeg-xl");
}

TEST(ToolCatalog, EveryCapabilityBelongsToExactlyOneTool) {
    std::map<ToolCapability, int> owners;
    for (const ToolDefinition& entry : toolDefinitions())
        for (ToolCapability capability : entry.capabilities)
            ++owners[capability];
    // A capability owned by no tool would lower this number; one owned twice is caught by the
    // counts below.
    EXPECT_EQ(owners.size(), 15u);
    for (const auto& [capability, count] : owners)
        EXPECT_EQ(count, 1) << toRaw(capability).toStdString();
}

TEST(ToolCatalog, RawValuesAreExactAndSortOrderIsByRawValue) {
    EXPECT_EQ(toolIDFromRaw("jpegXL"), ToolID::jpegXL);
    // Raw values are case sensitive, and an unknown one gives an empty result instead of a nearest
    // match.
    EXPECT_FALSE(toolIDFromRaw("jpegxl").has_value());
    EXPECT_FALSE(toolIDFromRaw("ImageMagick").has_value());
    std::vector<ToolID> all(allToolIDs.begin(), allToolIDs.end());
    const auto sorted = sortedByRawValue(all);
    EXPECT_EQ(sorted.front(), ToolID::exifTool);
    EXPECT_EQ(sorted.back(), ToolID::qpdf);
}

TEST(ToolCatalog, BrewInfoArgumentsKeepTheGivenOrder) {
    // qpdf comes first although ffmpeg sorts before it, so a sorted list would fail here.
    EXPECT_EQ(ToolDefinition::brewInfoArguments({definition(ToolID::qpdf), definition(ToolID::ffmpeg)}),
              (QStringList{"info", "--json=v2", "qpdf", "ffmpeg"}));
    EXPECT_EQ(ToolDefinition::brewInfoArguments({}), (QStringList{"info", "--json=v2"}));
}

TEST(ToolCatalog, DefinitionJsonRoundTripsAndRejectsMissingKeys) {
    for (const ToolDefinition& entry : toolDefinitions()) {
        SCOPED_TRACE(toRaw(entry.id).toStdString());
        // Goes through JSON text and back, so a value that the text form can't carry would show up
        // as a difference.
        const QJsonObject json = QJsonDocument::fromJson(QJsonDocument(entry.toJson()).toJson()).object();
        EXPECT_EQ(ToolDefinition::fromJson(json), entry);
    }
    QJsonObject missing = definition(ToolID::qpdf).toJson();
    // One absent key rejects the whole definition, with no default put in its place.
    missing.remove("isKegOnly");
    EXPECT_FALSE(ToolDefinition::fromJson(missing).has_value());
    QJsonObject extra = definition(ToolID::qpdf).toJson();
    // An unknown key is ignored, so JSON that carries additional fields can still be read.
    extra.insert("future", 1);
    EXPECT_EQ(ToolDefinition::fromJson(extra), definition(ToolID::qpdf));
}

} // namespace
} // namespace quorvelle
