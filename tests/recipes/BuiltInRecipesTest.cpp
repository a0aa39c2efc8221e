/*
 * Pins the built-in recipes as fixed data: names, order, groups, ids, step settings, icons and
 * dates. The expected values are written out here rather than taken from BuiltInRecipes, so
 * changing a recipe means changing the matching expectation too. Settings are reached by recipe
 * name through byName and decoded with the step's own parameter type before they are compared. The
 * last test sends the recipes through encodeRecipeDocument and openRecipeDocument to show that
 * they survive as documents.
 */
#include "recipes/BuiltInRecipes.h"

#include "core/steps/CompressPDFParameters.h"
#include "core/steps/ConvertAudioParameters.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/ConvertVideoParameters.h"
#include "core/steps/OptimizeParameters.h"
#include "core/steps/PDFToTextParameters.h"
#include "core/steps/RenameParameters.h"
#include "core/steps/ResizeParameters.h"
#include "core/steps/RotatePagesParameters.h"
#include "core/steps/StripMetadataParameters.h"
#include "recipes/OpenedRecipe.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// Text that is not a UUID gives a null id instead of an error, so a typo here shows up as a failed
// comparison.
QUuid uuid(const char* text) {
    return QUuid::fromString(QLatin1String(text));
}

// Decodes the stored settings of one step. Bytes that cannot be decoded record a failure and yield
// default settings, so the test carries on; the failure counts even where the defaults happen to
// equal the expected values.
template <typename P> P decoded(const Recipe& recipe, std::size_t step) {
    const auto parameters = P::decodeFromData(recipe.pipeline.actions.at(step).parameterData);
    EXPECT_TRUE(parameters) << recipe.name.toStdString() << " step " << step;
    return parameters.value_or(P{});
}

const Recipe& byName(const char* name) {
    for (const Recipe& recipe : BuiltInRecipes::all())
        if (recipe.name == QLatin1String(name))
            return recipe;
    // Static because a reference to it is returned and must outlive the call. An unknown name
    // records a failure without stopping the caller, which then works with this default recipe.
    static const Recipe none;
    ADD_FAILURE() << "no built-in " << name;
    return none;
}

TEST(BuiltInRecipes, SixteenInTheirGroupsAndOrder) {
    std::vector<QString> names;
    std::vector<QString> ids;
    for (const Recipe& recipe : BuiltInRecipes::all()) {
        names.push_back(recipe.name);
        // Keeps the last two digits of the id, so one ending in 000000000016 becomes 16.
        ids.push_back(recipe.id.toString(QUuid::WithoutBraces).toUpper().right(2));
    }
    EXPECT_EQ(names,
              (std::vector<QString>{"Web Images", "Email-Ready", "Convert to JPEG", "Remove Location",
                                    "Private Web Images", "Number in Order", "Smaller PDF", "PDF to Text",
                                    "Rotate Pages Right", "MP4 for Web", "Smaller MP4", "Video to MP3",
                                    "Animated GIF", "Convert to MP3", "Convert to M4A", "Convert to WAV"}));
    // The ids do not follow the display order: Convert to JPEG stands third with 06 and Number in
    // Order sixth with 03. An id stays with its recipe, so moving a recipe in the list must not
    // renumber it.
    EXPECT_EQ(ids, (std::vector<QString>{"01", "02", "06", "05", "04", "03", "07", "08", "09", "10", "11",
                                         "12", "13", "14", "15", "16"}));
    const auto& groups = BuiltInRecipes::groups();
    // Has to end the test on a mismatch, since the loop below indexes the groups by position.
    ASSERT_EQ(groups.size(), 4u);
    // The sizes add up to the sixteen names above: 6 + 3 + 4 + 3.
    const std::vector<std::pair<StepFamily, std::size_t>> shape{
        {StepFamily::images, 6}, {StepFamily::pdf, 3}, {StepFamily::video, 4}, {StepFamily::audio, 3}};
    for (std::size_t i = 0; i < shape.size(); ++i) {
        SCOPED_TRACE(toRaw(shape[i].first).toStdString());
        EXPECT_EQ(groups[i].family, shape[i].first);
        EXPECT_EQ(groups[i].recipes.size(), shape[i].second);
    }
}

TEST(BuiltInRecipes, StepsCarryTheirFixedIdsKindsAndSettings) {
    // Maps a recipe to the tails of its step ids and kinds, in running order. A tail is the
    // recipe's own two digits followed by the step's position, so 043 is the third step of recipe
    // 04 and 161 the first step of recipe 16.
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>> expected{
        {"Web Images", {{"011", "resize-image"}, {"012", "convert-image"}}},
        {"Email-Ready", {{"021", "resize-image"}, {"022", "convert-image"}}},
        {"Convert to JPEG", {{"061", "convert-image"}}},
        {"Remove Location", {{"051", "strip-metadata"}}},
        {"Private Web Images",
         {{"041", "resize-image"},
          {"042", "convert-image"},
          {"043", "strip-metadata"},
          {"044", "optimize-image"}}},
        {"Number in Order", {{"031", "rename"}}},
        {"Smaller PDF", {{"071", "compress-pdf"}}},
        {"PDF to Text", {{"081", "pdf-to-text"}}},
        {"Rotate Pages Right", {{"091", "rotate-pages"}}},
        {"MP4 for Web", {{"101", "convert-video"}}},
        {"Smaller MP4", {{"111", "convert-video"}}},
        {"Video to MP3", {{"121", "convert-audio"}}},
        {"Animated GIF", {{"131", "convert-video"}}},
        {"Convert to MP3", {{"141", "convert-audio"}}},
        {"Convert to M4A", {{"151", "convert-audio"}}},
        {"Convert to WAV", {{"161", "convert-audio"}}},
    };
    for (const auto& [name, steps] : expected) {
        SCOPED_TRACE(name);
        const Recipe& recipe = byName(name);
        // A mismatch ends the whole test here, which keeps the loop below and the decoding by
        // index further down within the steps that exist.
        ASSERT_EQ(recipe.pipeline.actions.size(), steps.size()) << name;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(steps[i].second);
            const ActionInstance& action = recipe.pipeline.actions[i];
            // The nine zeros that end the prefix and the three-digit tail together make the twelve
            // digits of a UUID's last group.
            EXPECT_EQ(action.id,
                      uuid((std::string("B0170000-0000-4000-8000-000000000") + steps[i].first).c_str()));
            EXPECT_EQ(action.definitionID, QStringLiteral("com.harvik.quorvelle.action.") + steps[i].second);
            EXPECT_TRUE(action.isEnabled);
            EXPECT_EQ(action.parameterVersion, 1);
            // A step with nothing to set still stores an empty JSON object, as Smaller PDF does,
            // and not empty bytes.
            EXPECT_FALSE(action.parameterData.isEmpty()) << name;
        }
    }

    // The parameter objects are compared whole, so percentage is given its stored value too,
    // although the mode is fitWithin.
    ResizeParameters fit1600;
    fit1600.mode = ResizeMode::fitWithin;
    fit1600.width = fit1600.height = 1600;
    fit1600.percentage = 50;
    fit1600.neverUpscale = true;
    ResizeParameters fit1200 = fit1600;
    fit1200.width = fit1200.height = 1200;
    EXPECT_EQ(decoded<ResizeParameters>(byName("Web Images"), 0), fit1600);
    EXPECT_EQ(decoded<ResizeParameters>(byName("Email-Ready"), 0), fit1200);
    EXPECT_EQ(decoded<ResizeParameters>(byName("Private Web Images"), 0), fit1600);

    // Only the format differs from the convert step's own defaults.
    ConvertParameters webp;
    webp.format = OutputImageFormat::webp;
    ConvertParameters jpeg;
    jpeg.format = OutputImageFormat::jpeg;
    EXPECT_EQ(decoded<ConvertParameters>(byName("Web Images"), 1), webp);
    EXPECT_EQ(decoded<ConvertParameters>(byName("Email-Ready"), 1), jpeg);
    EXPECT_EQ(decoded<ConvertParameters>(byName("Convert to JPEG"), 0), jpeg);
    EXPECT_EQ(decoded<ConvertParameters>(byName("Private Web Images"), 1), jpeg);
    // The comparisons above take the remaining settings from ConvertParameters itself, whatever
    // they are; this one pins a default by its value.
    EXPECT_EQ(decoded<ConvertParameters>(byName("Web Images"), 1).jpegQuality, 0.75);

    EXPECT_EQ(decoded<StripMetadataParameters>(byName("Remove Location"), 0),
              StripMetadataParameters::privacyClean());
    EXPECT_EQ(decoded<StripMetadataParameters>(byName("Private Web Images"), 2),
              StripMetadataParameters::privacyClean());
    const auto optimize = decoded<OptimizeParameters>(byName("Private Web Images"), 3);
    EXPECT_EQ(optimize.mode, OptimizeMode::lossless);
    // The JPEG values are stored next to the lossless mode, so they are pinned as well.
    EXPECT_EQ(optimize.jpegMaxQuality, 82);
    EXPECT_FALSE(optimize.jpegProgressive);

    const auto rename = decoded<RenameParameters>(byName("Number in Order"), 0);
    EXPECT_EQ(rename.operation, RenameOperation::sequence);
    EXPECT_EQ(rename.sequencePrefix, "photo-");
    EXPECT_EQ(rename.sequencePadding, 3);
    EXPECT_EQ(rename.sequenceStart, 1);
    // The custom pattern keeps its value although the operation is sequence.
    EXPECT_EQ(rename.customPattern, "{name}");

    // Compared as raw bytes, because there is no setting to decode and check.
    EXPECT_EQ(byName("Smaller PDF").pipeline.actions[0].parameterData, QByteArray("{}"));
    EXPECT_EQ(decoded<PDFToTextParameters>(byName("PDF to Text"), 0).layout, PDFTextLayout::readingOrder);
    EXPECT_EQ(decoded<RotatePagesParameters>(byName("Rotate Pages Right"), 0).rotation, PageRotation::right);

    const auto web = decoded<ConvertVideoParameters>(byName("MP4 for Web"), 0);
    EXPECT_EQ(web.preset, VideoPreset::webMP4);
    EXPECT_EQ(web.maxSize, VideoMaxSize::original);
    const auto smaller = decoded<ConvertVideoParameters>(byName("Smaller MP4"), 0);
    EXPECT_EQ(smaller.preset, VideoPreset::smallerMP4);
    EXPECT_EQ(smaller.maxSize, VideoMaxSize::hd);
    const auto gif = decoded<ConvertVideoParameters>(byName("Animated GIF"), 0);
    EXPECT_EQ(gif.preset, VideoPreset::gif);
    EXPECT_EQ(gif.gifFrameRate, 12);
    EXPECT_EQ(gif.gifLongSide, 640);
    EXPECT_EQ(gif.gifQuality, 0.9);

    // "Video to MP3" is the audio step applied to a video, not the video step's audio-only preset.
    EXPECT_EQ(decoded<ConvertAudioParameters>(byName("Video to MP3"), 0).format, AudioFormat::mp3);
    EXPECT_EQ(decoded<ConvertAudioParameters>(byName("Convert to MP3"), 0).format, AudioFormat::mp3);
    EXPECT_EQ(decoded<ConvertAudioParameters>(byName("Convert to M4A"), 0).format, AudioFormat::aac);
    EXPECT_EQ(decoded<ConvertAudioParameters>(byName("Convert to WAV"), 0).format, AudioFormat::wav);
    EXPECT_EQ(decoded<ConvertAudioParameters>(byName("Convert to WAV"), 0).quality, AudioQuality::standard);
}

TEST(BuiltInRecipes, LookupIconsAndDates) {
    EXPECT_TRUE(BuiltInRecipes::isBuiltIn(uuid("9DF9A0A4-32F5-4E44-9E41-000000000016")));
    EXPECT_FALSE(BuiltInRecipes::isBuiltIn(QUuid::createUuid()));
    // This is the id of the step in Convert to WAV. Step ids and recipe ids are separate, and the
    // lookup must not take one for the other.
    EXPECT_FALSE(BuiltInRecipes::isBuiltIn(uuid("B0170000-0000-4000-8000-000000000161")));
    EXPECT_EQ(BuiltInRecipes::recipe(uuid("9DF9A0A4-32F5-4E44-9E41-000000000007"))->name, "Smaller PDF");
    EXPECT_FALSE(BuiltInRecipes::recipe(QUuid::createUuid()));

    EXPECT_EQ(BuiltInRecipes::iconName(byName("Video to MP3").id), "music.note");
    EXPECT_EQ(BuiltInRecipes::iconName(byName("Convert to MP3").id), "music.note");
    EXPECT_EQ(BuiltInRecipes::iconName(byName("Smaller MP4").id), "arrow.down.right.and.arrow.up.left");
    // An unknown id gives an empty icon name rather than an error; the loop below makes sure that
    // no built-in ends up with one.
    EXPECT_EQ(BuiltInRecipes::iconName(QUuid::createUuid()), "");

    // A fixed moment and not the time of the call, so a built-in compares equal from one run to
    // the next.
    EXPECT_EQ(BuiltInRecipes::date().toSecsSinceEpoch(), 1767225600);
    for (const Recipe& recipe : BuiltInRecipes::all()) {
        SCOPED_TRACE(recipe.name.toStdString());
        // The summary is optional, so its presence is checked before its text.
        EXPECT_TRUE(recipe.summary && !recipe.summary->isEmpty()) << recipe.name.toStdString();
        EXPECT_FALSE(recipe.preferredOutputPolicy);
        EXPECT_EQ(recipe.createdAt, BuiltInRecipes::date());
        EXPECT_EQ(recipe.updatedAt, recipe.createdAt);
        EXPECT_FALSE(BuiltInRecipes::iconName(recipe.id).isEmpty());
    }
}

TEST(BuiltInRecipes, EveryOneReadsBackCleanThroughTheDocumentReader) {
    for (const Recipe& recipe : BuiltInRecipes::all()) {
        SCOPED_TRACE(recipe.name.toStdString());
        const auto opened = openRecipeDocument(encodeRecipeDocument(recipe));
        ASSERT_TRUE(opened) << recipe.name.toStdString();
        // Compares the whole recipe, so a value that the encoder dropped or the reader altered
        // would show here.
        EXPECT_EQ(opened->recipe, recipe);
        // An empty list means that the reader knew the step kinds, could read their settings and
        // had nothing to migrate.
        EXPECT_TRUE(opened->warnings.empty()) << recipe.name.toStdString();
    }
}

} // namespace
} // namespace quorvelle
