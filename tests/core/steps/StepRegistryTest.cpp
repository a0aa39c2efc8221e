/*
 * Pins the table of built-in step kinds and the ordering rules that Pipeline applies to them. One
 * test compares the descriptive fields row by row; others take an entry by its id, feed it encoded
 * parameters and check the summary, applier and tools it derives from them. The last two tests
 * cover the canonical order, which differs from the registry order, and the index at which a new
 * step enters an existing list.
 */
#include "core/plan/Pipeline.h"
#include "core/steps/AnyActionDefinition.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ConvertVideoParameters.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

const QString prefix = "com.harvik.quorvelle.action.";

TEST(StepRegistry, TenKindsInRegistryOrderWithTheirDescriptions) {
    using T = ToolID;
    using C = ActionCategory;
    // Rows are matched to the registry by position, so a kind added, removed or moved there needs
    // the same change here. The tools column holds the full set a kind may need; a given output
    // choice can need fewer.
    const struct {
        const char* suffix;
        const char* name;
        ActionCategory category;
        const char* icon;
        std::set<ToolID> tools;
        const char* defaultSummary;
    } rows[] = {
        {"resize-image",
         "Resize Image",
         C::images,
         "arrow.up.left.and.arrow.down.right",
         {T::imageMagick},
         "Fit within 1600 × 1600 px"},
        {"convert-image",
         "Convert Image",
         C::images,
         "arrow.triangle.2.circlepath",
         {T::imageMagick, T::mozJPEG, T::jpegXL},
         "To WebP, quality 75%"},
        {"optimize-image",
         "Optimize Image",
         C::images,
         "arrow.down.circle.dotted",
         {T::jpegOptim, T::oxiPng},
         "Lossless (JPEG and PNG)"},
        {"strip-metadata",
         "Strip Metadata",
         C::metadata,
         "person.badge.shield.checkmark",
         {T::exifTool},
         "Remove all, keep color profile"},
        {"rotate-pages", "Rotate Pages", C::documents, "rotate.right", {T::qpdf}, "90° Right"},
        {"compress-pdf", "Compress PDF", C::documents, "arrow.down.doc", {T::qpdf}, "Lossless"},
        {"pdf-to-text", "PDF to Text", C::documents, "doc.plaintext", {T::poppler}, "Reading Order"},
        {"convert-video", "Convert Video", C::video, "film", {T::ffmpeg, T::gifski}, "MP4 for Web"},
        {"convert-audio", "Convert Audio", C::audio, "waveform", {T::ffmpeg}, "MP3 · 192 kbps"},
        {"rename", "Rename", C::naming, "character.cursor.ibeam", {}, "Find and replace"},
    };
    const auto& entries = AnyActionDefinition::builtIns();
    // This has to stop the test on a mismatch, since the loop runs over the registry's size and
    // would otherwise read past the end of rows.
    ASSERT_EQ(entries.size(), std::size(rows));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const AnyActionDefinition& entry = entries[i];
        SCOPED_TRACE(rows[i].suffix);
        EXPECT_EQ(entry.id, prefix + rows[i].suffix);
        EXPECT_EQ(entry.displayName, rows[i].name);
        EXPECT_EQ(entry.category, rows[i].category);
        EXPECT_EQ(entry.iconName, rows[i].icon);
        EXPECT_EQ(entry.requiredTools, rows[i].tools);
        EXPECT_EQ(entry.parameterVersion, 1);
        EXPECT_FALSE(entry.shortDescription.isEmpty());
        EXPECT_FALSE(entry.supportedInputsDescription.isEmpty());
        // The default data is readable by its own kind.
        EXPECT_EQ(entry.summaryText(entry.defaultParameterData()), QString::fromUtf8(rows[i].defaultSummary));
        EXPECT_TRUE(entry.makeApplier(entry.defaultParameterData()));
    }
    // Index 8 is convert-audio and index 9 is rename, following the row order above.
    EXPECT_EQ(entries[8].shortDescription,
              "Turn audio, or a video's sound, into MP3, AAC, WAV, FLAC, or Opus.");
    EXPECT_EQ(entries[9].supportedInputsDescription, "Any file");
}

TEST(StepRegistry, LookupIsExact) {
    ASSERT_TRUE(AnyActionDefinition::lookup(prefix + "rename"));
    // Comparing addresses shows that lookup hands out a pointer into the shared built-in list and
    // not a copy. An id that isn't found gives a null pointer.
    EXPECT_EQ(AnyActionDefinition::lookup(prefix + "rename"), &AnyActionDefinition::builtIns()[9]);
    EXPECT_FALSE(AnyActionDefinition::lookup(prefix + "Rename"));
    EXPECT_FALSE(AnyActionDefinition::lookup(""));
    EXPECT_FALSE(AnyActionDefinition::lookup(prefix + "sharpen-image"));
    EXPECT_FALSE(AnyActionDefinition::lookup("rename"));
}

TEST(StepRegistry, UnreadableSettingsNeverRaise) {
    for (const AnyActionDefinition& entry : AnyActionDefinition::builtIns()) {
        // Three ways to be unreadable: no bytes at all, text that isn't JSON, and JSON cut off in
        // the middle of an object.
        for (const QByteArray& data : {QByteArray(), QByteArray("not json"), QByteArray("{\"x\":")}) {
            SCOPED_TRACE(entry.id.toStdString() + " " + data.toStdString());
            EXPECT_EQ(entry.summaryText(data), "Settings couldn't be read");
            EXPECT_FALSE(entry.makeApplier(data));
            // With unreadable settings the output choice is unknown, so the answer falls back to
            // the kind's whole tool set.
            EXPECT_EQ(entry.requiredToolsFor(data), entry.requiredTools);
        }
    }
    // An empty object is unreadable for every kind but the one without settings.
    for (const AnyActionDefinition& entry : AnyActionDefinition::builtIns())
        EXPECT_EQ(entry.makeApplier("{}").has_value(), entry.id == prefix + "compress-pdf")
            << entry.id.toStdString();
}

TEST(StepRegistry, ToolsFollowTheOutputChoice) {
    const AnyActionDefinition& convert = *AnyActionDefinition::lookup(prefix + "convert-image");
    const AnyActionDefinition& video = *AnyActionDefinition::lookup(prefix + "convert-video");
    // Settings go through the parameter type's own encoder, so these checks don't depend on how
    // the JSON is spelled.
    const auto convertTo = [](OutputImageFormat format) {
        ConvertParameters p;
        p.format = format;
        return *p.encodedData();
    };
    using T = ToolID;
    // ImageMagick is needed for each format tried here. JPEG adds mozJPEG and JPEG XL adds the
    // jpegXL tool, so no single choice among them needs all three tools in the registry row.
    EXPECT_EQ(convert.requiredToolsFor(convertTo(OutputImageFormat::png)), std::set<ToolID>{T::imageMagick});
    EXPECT_EQ(convert.requiredToolsFor(convertTo(OutputImageFormat::heic)), std::set<ToolID>{T::imageMagick});
    EXPECT_EQ(convert.requiredToolsFor(convertTo(OutputImageFormat::jpeg)),
              (std::set<ToolID>{T::imageMagick, T::mozJPEG}));
    EXPECT_EQ(convert.requiredToolsFor(convertTo(OutputImageFormat::jxl)),
              (std::set<ToolID>{T::imageMagick, T::jpegXL}));
    EXPECT_EQ(video.requiredToolsFor(*ConvertVideoParameters{VideoPreset::gif}.encodedData()),
              (std::set<ToolID>{T::ffmpeg, T::gifski}));
    // Only the GIF preset brings in gifski; extracting the sound needs FFmpeg alone.
    EXPECT_EQ(video.requiredToolsFor(*ConvertVideoParameters{VideoPreset::audioOnly}.encodedData()),
              std::set<ToolID>{T::ffmpeg});
}

TEST(StepRegistry, CategoriesReadBackFromTheirRawValues) {
    for (const ActionCategory category : allActionCategories) {
        SCOPED_TRACE(toRaw(category).toStdString());
        EXPECT_EQ(actionCategoryFromRaw(toRaw(category)), category);
    }
    EXPECT_EQ(toRaw(ActionCategory::documents), "documents");
    // Raw values are matched by exact case, so a capital letter gives no category.
    EXPECT_FALSE(actionCategoryFromRaw("Images"));
}

// The registry lists optimize-image before strip-metadata; the canonical order swaps these two and
// leaves the other eight as they are.
TEST(StepRegistry, CanonicalOrderPutsStripMetadataBeforeOptimize) {
    QStringList expected;
    for (const char* suffix :
         {"resize-image", "convert-image", "strip-metadata", "optimize-image", "rotate-pages", "compress-pdf",
          "pdf-to-text", "convert-video", "convert-audio", "rename"})
        expected << prefix + suffix;
    EXPECT_EQ(Pipeline::canonicalActionOrder(), expected);
}

TEST(StepRegistry, InsertionIndex) {
    // Builds a list in which the steps differ only by kind and a fresh unique id, because the kind
    // and its position are what decide the index.
    const auto steps = [](std::initializer_list<const char*> suffixes) {
        std::vector<ActionInstance> actions;
        for (const char* suffix : suffixes)
            actions.push_back({QUuid::createUuid(), prefix + suffix, true, 1, {}});
        return actions;
    };
    // The new step goes before the first existing step that ranks later in the canonical order, or
    // at the end if there is none. For optimize-image (rank 3 from zero) against resize-image (0),
    // strip-metadata (2) and rename (9), the walk stops at rename and gives 2. A step of equal
    // rank doesn't stop it, so a second resize-image lands after the first. An unknown kind ranks
    // behind all known ones: convert-audio goes before it, while a new unknown step goes to the
    // end.
    const struct {
        const char* newKind;
        std::vector<ActionInstance> actions;
        std::size_t expected;
    } cases[] = {
        {"optimize-image", steps({"resize-image", "strip-metadata", "rename"}), 2},
        {"strip-metadata", steps({"resize-image", "optimize-image"}), 1},
        {"resize-image", {}, 0},
        {"convert-image", steps({"resize-image", "from-the-future", "optimize-image"}), 1},
        {"from-the-future", steps({"resize-image", "from-the-future", "optimize-image"}), 3},
        {"resize-image", steps({"resize-image", "convert-image"}), 1},
        {"rename", steps({"rename", "resize-image"}), 2}, // lower ranks never stop the walk
        {"convert-audio", steps({"from-the-future"}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Pipeline::insertionIndex(prefix + c.newKind, c.actions), c.expected) << c.newKind;
}

} // namespace
} // namespace quorvelle
