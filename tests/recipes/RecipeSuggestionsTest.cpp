/*
 * Checks which sections of suggested recipes come back for a set of queued files, a list of recipe
 * summaries and a list of recently used ids, and in which order. The helpers make queue entries,
 * single steps and finished summaries; the tests pass these to makeRecipeSuggestionSections and
 * compare section titles and recipe names. Names stand for recipes in the comparisons because ids
 * are random. Nothing here needs a file on disk.
 */
#include "recipes/RecipeSuggestions.h"

#include "RecipeSamples.h"
#include "core/steps/CompressPDFParameters.h"
#include "core/steps/ConvertAudioParameters.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/RenameParameters.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/RecipeLibrary.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

// The path is made up and nothing is read from it, so the facts are filled in by hand to match the
// kind: a pixel size for images, a page count for PDFs, a duration for audio. A video or other
// file gets none of them.
InputFile queued(const QString& name, FileKind kind) {
    InputFile file;
    file.id = QUuid::createUuid();
    file.sourceURL = std::filesystem::path("/queue") / name.toStdString();
    file.identityKey = QString::fromStdString(file.sourceURL.string());
    file.displayName = name;
    file.fileKind = kind;
    file.byteCount = 1000;
    if (kind.is<FileKind::Image>())
        file.facts.pixelSize = PixelSize{64, 48};
    if (kind.is<FileKind::PDF>())
        file.facts.pageCount = 2;
    if (kind.is<FileKind::Audio>())
        file.facts.duration = 1.0;
    // The status follows the kind, so a test marks a file as unsupported just by the kind it
    // passes.
    file.status = kind.is<FileKind::Unsupported>()
                      ? FileStatus::unsupported("This file type isn't supported.")
                      : FileStatus::ready();
    return file;
}

// Takes the optional that encodedData returns, so callers can pass it on directly. A missing value
// becomes empty step data instead of stopping the test.
ActionInstance step(const char* kind, std::optional<QByteArray> data, bool enabled = true) {
    return {QUuid::createUuid(), QStringLiteral("com.harvik.quorvelle.action.") + kind, enabled, 1,
            data.value_or(QByteArray())};
}

ActionInstance toWebP(bool enabled = true) {
    return step("convert-image", ConvertParameters{}.encodedData(), enabled);
}

ActionInstance compressPDF() {
    return step("compress-pdf", CompressPDFParameters{}.encodedData());
}

// The format is set explicitly so that the step doesn't depend on the default audio format.
ActionInstance toWAV() {
    ConvertAudioParameters parameters;
    parameters.format = AudioFormat::wav;
    return step("convert-audio", parameters.encodedData());
}

ActionInstance renameStep() {
    RenameParameters parameters;
    parameters.operation = RenameOperation::prepend;
    parameters.prependText = "x-";
    return step("rename", parameters.encodedData());
}

// The recipe is encoded and opened again before it is summarised, so the summary describes a
// recipe as read from its document and not just as built in memory. The sample starts with zero
// steps, which leaves exactly the given ones. The library path is only a value; no file is written
// there.
RecipeSummary own(const QString& name, std::vector<ActionInstance> steps) {
    Recipe recipe = test::sampleRecipe(name, 0);
    recipe.pipeline.actions = std::move(steps);
    const auto opened = openRecipeDocument(encodeRecipeDocument(recipe));
    EXPECT_TRUE(opened);
    return RecipeLibrary::makeSummary(*opened, std::filesystem::path("/library") /
                                                   (name.toStdString() + ".quorvellerecipe"));
}

// Keeps the order of the sections, so comparing the result also checks which section comes first.
std::vector<QString> titles(const std::vector<RecipeSuggestionSection>& sections) {
    std::vector<QString> result;
    for (const auto& section : sections)
        result.push_back(section.title);
    return result;
}

std::vector<QString> names(const RecipeSuggestionSection& section) {
    std::vector<QString> result;
    for (const auto& summary : section.recipes)
        result.push_back(summary.name);
    return result;
}

// With no files, no summaries and no recent ids, the four built-in groups are all that is left,
// and there is no section for own recipes.
TEST(RecipeSuggestions, WithoutFilesEveryBuiltInGroupIsOffered) {
    const auto sections = makeRecipeSuggestionSections({}, {}, {});
    EXPECT_EQ(titles(sections), (std::vector<QString>{"Recipes for images", "Recipes for PDFs",
                                                      "Recipes for videos", "Recipes for audio"}));
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].id, "images");
    EXPECT_EQ(sections[1].id, "pdf");
    EXPECT_EQ(sections[2].id, "video");
    EXPECT_EQ(sections[3].id, "audio");
    EXPECT_EQ(sections[0].recipes.size(), 6u);
    const RecipeSummary& web = sections[0].recipes[0];
    EXPECT_EQ(web.name, "Web Images");
    EXPECT_TRUE(web.isBuiltIn);
    EXPECT_FALSE(web.fileURL);
    EXPECT_EQ(web.actionCount, 2);
    EXPECT_EQ(web.summary, "Smaller WebP files, at most 1600 px, ready for a website.");
    // The order counts in these two comparisons. In the longer list the capitalised names come
    // before the lower-case ones.
    EXPECT_EQ(web.requiredToolNames, (QStringList{"ImageMagick"}));
    EXPECT_EQ(sections[0].recipes[4].requiredToolNames,
              (QStringList{"ExifTool", "ImageMagick", "MozJPEG", "jpegoptim", "oxipng"}));
}

TEST(RecipeSuggestions, OwnRecipesRecentFirstAtMostSixAndOnlyRunnableOnes) {
    std::vector<RecipeSummary> summaries;
    for (int i = 0; i < 10; ++i)
        summaries.push_back(own(QStringLiteral("R%1").arg(i), {toWebP()}));
    summaries.push_back(own("Unknown", {step("future-kind", QByteArray("{}"))}));
    summaries.push_back(own("Unreadable", {step("convert-image", QByteArray("not json"))}));
    // At the front of the list, a built-in that was taken for an own recipe would appear ahead of
    // R0 in the expected names.
    RecipeSummary builtIn = builtInRecipeSummary(BuiltInRecipes::all()[0]);
    summaries.insert(summaries.begin(), builtIn);
    // The built-in at index 0 moves the others up by one, so index 8 is R7 and index 3 is R2. They
    // lead the section in this order, and the third id matches no recipe and adds nothing. R0, R1,
    // R3 and R4 then follow in list order up to the limit of six.
    const std::vector<QUuid> recent{summaries[8].id, summaries[3].id, QUuid::createUuid()};

    const auto sections = makeRecipeSuggestionSections({}, summaries, recent);
    // One section for own recipes, followed by the four built-in groups that appear when there are
    // no files.
    ASSERT_EQ(sections.size(), 5u);
    EXPECT_EQ(sections[0].id, "own");
    EXPECT_EQ(sections[0].title, "Your Recipes");
    EXPECT_EQ(names(sections[0]), (std::vector<QString>{"R7", "R2", "R0", "R1", "R3", "R4"}));

    // With files the same rules hold, and unknown or unreadable steps never qualify.
    const auto withImage = makeRecipeSuggestionSections({queued("a.jpg", FileKind::image(ImageFormat::jpeg))},
                                                        summaries, recent);
    EXPECT_EQ(names(withImage[0]), (std::vector<QString>{"R7", "R2", "R0", "R1", "R3", "R4"}));
}

TEST(RecipeSuggestions, FilesDecideTheSectionsAndWhichOwnRecipesFit) {
    // The expected names below follow this order, as no recent ids are passed. One step that suits
    // a queued file is enough: "PDF and image" is expected for a JPEG as well as for PDFs. "All
    // off" is expected for none of the file sets.
    const std::vector<RecipeSummary> summaries{
        own("Images", {toWebP()}),
        own("PDF only", {compressPDF()}),
        own("PDF and image", {compressPDF(), toWebP()}),
        own("Rename only", {renameStep()}),
        own("All off", {toWebP(false)}),
        own("Audio", {toWAV()}),
    };
    // One set of queued files with the titles and own recipes it should give. The label is printed
    // on failure to tell which row went wrong.
    struct Case {
        const char* label;
        std::vector<InputFile> files;
        std::vector<QString> titles;
        std::vector<QString> ownNames;
    };
    const InputFile jpeg = queued("a.jpg", FileKind::image(ImageFormat::jpeg));
    // An unsupported file counts for nothing: alone it gives no sections at all, not even own
    // recipes, and next to a JPEG the result is the same as for the JPEG alone. A text file has no
    // built-in group but still gets the rename recipe, since renaming works on any file.
    const std::vector<Case> cases{
        {"one JPEG",
         {jpeg},
         {"Your Recipes", "Recipes for this image"},
         {"Images", "PDF and image", "Rename only"}},
        {"PDFs and MP3s",
         {queued("a.pdf", FileKind::pdf()), queued("b.pdf", FileKind::pdf()),
          queued("a.mp3", FileKind::audio()), queued("b.mp3", FileKind::audio()),
          queued("c.mp3", FileKind::audio())},
         {"Your Recipes", "Recipes for your 2 PDFs", "Recipes for your 3 audio files"},
         {"PDF only", "PDF and image", "Rename only", "Audio"}},
        {"a video",
         {queued("clip.mp4", FileKind::video())},
         {"Your Recipes", "Recipes for this video"},
         {"Rename only", "Audio"}}, // the audio step takes a video's sound
        {"only unsupported", {queued("bundle", FileKind::unsupported())}, {}, {}},
        {"only other files", {queued("notes.txt", FileKind::other())}, {"Your Recipes"}, {"Rename only"}},
        {"an image among unsupported",
         {queued("bundle", FileKind::unsupported()), jpeg},
         {"Your Recipes", "Recipes for this image"},
         {"Images", "PDF and image", "Rename only"}},
    };
    for (const Case& item : cases) {
        const auto sections = makeRecipeSuggestionSections(item.files, summaries, {});
        EXPECT_EQ(titles(sections), item.titles) << item.label;
        // Own recipes are looked up in the first section, so rows that expect none skip this
        // check; their titles are already compared above.
        if (!item.ownNames.empty() && !sections.empty()) {
            EXPECT_EQ(names(sections[0]), item.ownNames) << item.label;
        }
    }
    // Steps all switched off: not for files, but listed without any.
    const auto none = makeRecipeSuggestionSections({}, summaries, {});
    // Six summaries went in, which is also the most the section takes, so the count reaches six
    // only with "All off" among them.
    EXPECT_EQ(names(none[0]).size(), 6u);
}

// The last argument is true when there are no files, and the title then names the family in
// general. Otherwise the count decides: 1 gives "this image", 12 gives "your 12 images". Audio
// needs the word "files" for its plural, and PDF keeps its capitals.
TEST(RecipeSuggestions, SectionTitles) {
    EXPECT_EQ(suggestionSectionTitle(StepFamily::audio, 0, true), "Recipes for audio");
    EXPECT_EQ(suggestionSectionTitle(StepFamily::pdf, 1, false), "Recipes for this PDF");
    EXPECT_EQ(suggestionSectionTitle(StepFamily::audio, 3, false), "Recipes for your 3 audio files");
    EXPECT_EQ(suggestionSectionTitle(StepFamily::video, 2, false), "Recipes for your 2 videos");
    EXPECT_EQ(suggestionSectionTitle(StepFamily::anyFile, 1, false), "Recipes for this file");
    EXPECT_EQ(suggestionSectionTitle(StepFamily::anyFile, 0, true), "Recipes for files");
    EXPECT_EQ(suggestionSectionTitle(StepFamily::images, 12, false), "Recipes for your 12 images");
}

} // namespace
} // namespace quorvelle
