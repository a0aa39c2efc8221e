/*
 * Tests the Library's list logic without showing a window: which chips a tab offers, which
 * sections and entries a chip or a search leaves, how the selection moves through them and what an
 * empty list says. Most tests are tables of rows run in a loop, with SCOPED_TRACE naming the row
 * that failed. Queued files and the user's Recipes come from the fixtures, while steps and
 * built-in Recipes are the program's real ones, so adding, renaming or reordering those can change
 * the results expected here.
 */
#include "ui/library/LibraryModel.h"

#include "LibraryFixtures.h"
#include "recipes/BuiltInRecipes.h"
#include "recipes/RecipeSuggestions.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

using test::kind;
using test::ownRecipe;
using test::queued;
using test::step;
using ui::LibraryEntry;
using ui::LibraryFilter;
using ui::LibrarySection;

// This helper and the next two reduce a list to strings, so that one comparison checks its
// members, their count and their order.
QStringList titles(const std::vector<LibraryFilter>& chips) {
    QStringList out;
    for (const LibraryFilter& chip : chips)
        out << chip.title();
    return out;
}

QStringList ids(const std::vector<LibrarySection>& sections) {
    QStringList out;
    for (const LibrarySection& section : sections)
        out << section.id;
    return out;
}

QStringList entryIDs(const LibrarySection& section) {
    QStringList out;
    for (const LibraryEntry& entry : section.entries)
        out << entry.id();
    return out;
}

// Shared by the tests below and never changed. The two JPEGs are separate files of one kind, to
// show that a kind queued twice gives its section once; the text file belongs to no media family.
const InputFile jpeg = queued("a.jpg", FileKind::image(ImageFormat::jpeg));
const InputFile jpeg2 = queued("b.jpg", FileKind::image(ImageFormat::jpeg));
const InputFile pdf = queued("c.pdf", FileKind::pdf());
const InputFile text = queued("notes.txt", FileKind::other());

TEST(LibraryModel, ChipsFollowTheTabAndWhetherFilesAreQueued) {
    struct Row {
        LibraryTab tab;
        bool files;
        QStringList chips;
    };
    // Queued files only put one chip in front. The tabs differ in their last chip: steps end with
    // Any File, Recipes with My Recipes.
    const Row rows[] = {
        {LibraryTab::steps, false, {"All", "Images", "PDF", "Video", "Audio", "Any File"}},
        {LibraryTab::steps, true, {"For These Files", "All", "Images", "PDF", "Video", "Audio", "Any File"}},
        {LibraryTab::recipes, false, {"All", "Images", "PDF", "Video", "Audio", "My Recipes"}},
        {LibraryTab::recipes,
         true,
         {"For These Files", "All", "Images", "PDF", "Video", "Audio", "My Recipes"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(toRaw(row.tab).toStdString() + (row.files ? " with files" : " without files"));
        EXPECT_EQ(titles(LibraryFilter::chips(row.tab, row.files)), row.chips);
    }
    EXPECT_EQ(LibraryFilter::ofFamily(StepFamily::pdf), LibraryFilter::ofFamily(StepFamily::pdf));
    EXPECT_NE(LibraryFilter::ofFamily(StepFamily::pdf), LibraryFilter::ofFamily(StepFamily::video));
    // Built by hand with a family that the kind does not use: it still has to equal all(), or a
    // leftover family would make two identical chips differ.
    EXPECT_EQ(LibraryFilter({LibraryFilter::Kind::all, StepFamily::pdf}), LibraryFilter::all())
        << "only a family chip compares its family";
}

TEST(LibraryModel, StepSectionsKeepTheGroupsTheChipAsksFor) {
    struct Row {
        const char* name;
        LibraryFilter filter;
        std::vector<InputFile> files;
        QStringList sections;
    };
    // Only the chip for these files looks at the queue: the video chip shows video although a JPEG
    // is queued. Steps for any file fit whatever is queued, so their section stays even with no
    // files at all.
    const Row rows[] = {
        {"all", LibraryFilter::all(), {}, {"images", "pdf", "video", "audio", "anyFile"}},
        {"one family", LibraryFilter::ofFamily(StepFamily::video), {jpeg}, {"video"}},
        {"two JPEGs and a PDF",
         LibraryFilter::forTheseFiles(),
         {jpeg, jpeg2, pdf},
         {"images", "pdf", "anyFile"}},
        {"only a text file", LibraryFilter::forTheseFiles(), {text}, {"anyFile"}},
        {"no files", LibraryFilter::forTheseFiles(), {}, {"anyFile"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(LibrarySection::stepSections(row.filter, row.files)), row.sections);
    }
    const auto all = LibrarySection::stepSections(LibraryFilter::all(), {});
    // The indexes follow the order in the first row above: 0 is images, 1 is pdf and 4 is anyFile.
    EXPECT_EQ(all[0].title, QStringLiteral("Images"));
    EXPECT_EQ(all[4].title, QStringLiteral("Any File"));
    EXPECT_EQ(entryIDs(all[1]), (QStringList{"step:" + kind("rotate-pages"), "step:" + kind("compress-pdf"),
                                             "step:" + kind("pdf-to-text")}));
}

TEST(LibraryModel, RecipeSectionsPutTheUsersOwnLastOrAlone) {
    // The rename comes first on purpose. It suits any file and so says nothing about the family;
    // the PDF step after it has to decide, or the PDF chip would miss this Recipe.
    const RecipeSummary renameThenRotate = ownRecipe("Turn Scans", {step("rename"), step("rotate-pages")});
    const RecipeSummary audioOnly = ownRecipe("Podcast", {step("convert-audio")});
    const std::vector<RecipeSummary> own{renameThenRotate, audioOnly};

    struct Row {
        const char* name;
        LibraryFilter filter;
        std::vector<RecipeSummary> summaries;
        QStringList sections;
    };
    // The user's section comes last and is left out when none of their Recipes pass the chip. With
    // both passed in, PDF keeps it for the renaming one, while video drops it because neither
    // Recipe is a video one.
    const Row rows[] = {
        {"all without own", LibraryFilter::all(), {}, {"images", "pdf", "video", "audio"}},
        {"all with own", LibraryFilter::all(), own, {"images", "pdf", "video", "audio", "own"}},
        {"my Recipes without own", LibraryFilter::myRecipes(), {}, {}},
        {"my Recipes", LibraryFilter::myRecipes(), own, {"own"}},
        {"PDF with a rename-then-rotate Recipe",
         LibraryFilter::ofFamily(StepFamily::pdf),
         own,
         {"pdf", "own"}},
        {"video with no own video Recipe", LibraryFilter::ofFamily(StepFamily::video), own, {"video"}},
        {"any file has no built-in group", LibraryFilter::ofFamily(StepFamily::anyFile), {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ids(LibrarySection::recipeSections(row.filter, {}, row.summaries, {})), row.sections);
    }

    const auto pdfChip =
        LibrarySection::recipeSections(LibraryFilter::ofFamily(StepFamily::pdf), {}, own, {});
    // Stops the test here if the user's section is missing, since the next lines read index 1.
    ASSERT_EQ(pdfChip.size(), 2u);
    EXPECT_EQ(pdfChip[1].title, QStringLiteral("My Recipes"));
    // The audio Recipe was passed in too, so this also shows that the chip filters inside the
    // user's section.
    EXPECT_EQ(entryIDs(pdfChip[1]), QStringList{LibraryEntry::recipe(renameThenRotate).id()});

    // A built-in Recipe is listed as the summary the Recipe lists make of it.
    const auto all = LibrarySection::recipeSections(LibraryFilter::all(), {}, {}, {});
    const Recipe& first = BuiltInRecipes::groups().front().recipes.front();
    EXPECT_EQ(all[0].title, QStringLiteral("Images"));
    EXPECT_EQ(all[0].entries.front(), LibraryEntry::recipe(builtInRecipeSummary(first)));
}

TEST(LibraryModel, ForTheseFilesListsTheSuggestionsAsSections) {
    const RecipeSummary resize = ownRecipe("Shrink", {step("resize-image")});
    const std::vector<InputFile> files{jpeg, pdf};
    // The same files and Recipes go to both calls, so the sections can be compared with the
    // suggestions one by one. For each pair the ids, titles and sizes are compared, but only the
    // first entry.
    const auto sections = LibrarySection::recipeSections(LibraryFilter::forTheseFiles(), files, {resize}, {});
    const auto suggestions = makeRecipeSuggestionSections(files, {resize}, {});
    ASSERT_EQ(sections.size(), suggestions.size());
    for (std::size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(suggestions[i].id.toStdString());
        EXPECT_EQ(sections[i].id, suggestions[i].id);
        EXPECT_EQ(sections[i].title, suggestions[i].title);
        ASSERT_EQ(sections[i].entries.size(), suggestions[i].recipes.size());
        EXPECT_EQ(sections[i].entries.front(), LibraryEntry::recipe(suggestions[i].recipes.front()));
    }
    // Here the user's section leads, unlike under the other chips, because the order is the one
    // the suggestions come in.
    EXPECT_EQ(ids(sections), (QStringList{"own", "images", "pdf"}));
}

TEST(LibraryModel, EntriesTellTheirFamilySymbolToolsAndSteps) {
    // Picked by position, as group 0, Recipe 5. The check on the name stops the test if the
    // built-in list was reordered, before the rows below compare the wrong Recipe.
    const Recipe& numberInOrder = BuiltInRecipes::groups()[0].recipes[5];
    ASSERT_EQ(numberInOrder.name, QStringLiteral("Number in Order"));
    const Recipe& videoToMP3 = BuiltInRecipes::groups()[2].recipes[2];
    ASSERT_EQ(videoToMP3.name, QStringLiteral("Video to MP3"));

    struct Row {
        const char* name;
        LibraryEntry entry;
        StepFamily family;
        QString symbol;
        std::vector<ToolID> tools;
        QStringList stepNames;
    };
    // A Recipe's values come from its enabled steps of known kinds. One such step lends its
    // symbol, while several or none give the stack symbol. In the mixed Recipe the unknown kind
    // and the disabled compress-pdf add no name, tool or family, and the rename names no family,
    // so strip-metadata makes it an image Recipe. A built-in Recipe goes by its group instead:
    // Number in Order holds just a rename, yet counts as images and has a symbol of its own.
    const Row rows[] = {
        {"a resize step",
         LibraryEntry::step(kind("resize-image")),
         StepFamily::images,
         "arrow.up.left.and.arrow.down.right",
         {ToolID::imageMagick},
         {}},
        {"convert image, whose default target needs ImageMagick only",
         LibraryEntry::step(kind("convert-image")),
         StepFamily::images,
         "arrow.triangle.2.circlepath",
         {ToolID::imageMagick},
         {}},
        {"a metadata step is an image step",
         LibraryEntry::step(kind("strip-metadata")),
         StepFamily::images,
         "person.badge.shield.checkmark",
         {ToolID::exifTool},
         {}},
        {"an unknown step kind",
         LibraryEntry::step("com.example.sharpen"),
         StepFamily::anyFile,
         "questionmark.square",
         {},
         {}},
        {"a Recipe of one rename",
         LibraryEntry::recipe(ownRecipe("Names", {step("rename")})),
         StepFamily::anyFile,
         "character.cursor.ibeam",
         {},
         {"Rename"}},
        {"a Recipe with no enabled step",
         LibraryEntry::recipe(ownRecipe("Off", {step("resize-image", false)})),
         StepFamily::anyFile,
         "square.stack.3d.up",
         {},
         {}},
        {"a Recipe skipping unknown and disabled steps",
         LibraryEntry::recipe(
             ownRecipe("Mixed", {step("unknown-kind"), step("compress-pdf", false), step("rename"),
                                 step("strip-metadata"), step("optimize-image")})),
         StepFamily::images,
         "square.stack.3d.up",
         {ToolID::exifTool, ToolID::jpegOptim, ToolID::oxiPng},
         {"Rename", "Strip Metadata", "Optimize Image"}},
        {"a built-in Recipe takes its group's family over its steps'",
         LibraryEntry::recipe(builtInRecipeSummary(numberInOrder)),
         StepFamily::images,
         "number",
         {},
         {"Rename"}},
        {"a built-in video Recipe of an audio step",
         LibraryEntry::recipe(builtInRecipeSummary(videoToMP3)),
         StepFamily::video,
         "music.note",
         {ToolID::ffmpeg},
         {"Convert Audio"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.entry.family(), row.family);
        EXPECT_EQ(row.entry.symbolName(), row.symbol);
        // Compared as vectors, so the order of the tools counts as well.
        EXPECT_EQ(row.entry.requiredTools(), row.tools);
        EXPECT_EQ(row.entry.stepNames(), row.stepNames);
    }
}

TEST(LibraryModel, EntryIdsTitlesAndSearchTexts) {
    const LibraryEntry unknown = LibraryEntry::step("com.example.sharpen");
    EXPECT_EQ(unknown.id(), QStringLiteral("step:com.example.sharpen"));
    EXPECT_EQ(unknown.title(), QStringLiteral("com.example.sharpen"));
    EXPECT_EQ(unknown.subtitle(), QString());
    // The parts are joined with single spaces: title, subtitle, family. The empty subtitle still
    // takes its place, which leaves two spaces in a row.
    EXPECT_EQ(unknown.searchText(), QStringLiteral("com.example.sharpen  Any File"));

    RecipeSummary summary = ownRecipe("Scans", {step("rotate-pages"), step("compress-pdf")});
    // The fixture gives a random id, so a fixed one replaces it to let the next check spell it
    // out: the entry's id has it in upper case and without braces.
    summary.id = QUuid(QStringLiteral("{9df9a0a4-32f5-4e44-9e41-00000000abcd}"));
    summary.summary = QStringLiteral("Upright and small");
    const LibraryEntry recipe = LibraryEntry::recipe(summary);
    EXPECT_EQ(recipe.id(), QStringLiteral("recipe:9DF9A0A4-32F5-4E44-9E41-00000000ABCD"));
    // In order: name, summary, family, tools, step names. The tool stands once for the whole
    // Recipe, not once for each step.
    EXPECT_EQ(recipe.searchText(),
              QStringLiteral("Scans Upright and small PDF qpdf Rotate Pages Compress PDF"));

    EXPECT_EQ(
        LibraryEntry::step(kind("compress-pdf")).searchText(),
        QStringLiteral("Compress PDF Make PDF files smaller without changing how they look. PDF qpdf PDF"));
    EXPECT_NE(LibraryEntry::step(kind("rename")), LibraryEntry::step(kind("resize-image")));
    // Equal entries must hash alike, or a hash container would not find an entry through an equal
    // copy.
    EXPECT_EQ(ui::qHash(LibraryEntry::step(kind("rename"))), ui::qHash(LibraryEntry::step(kind("rename"))));
}

TEST(LibraryModel, ASearchLooksThroughTheWholeTab) {
    // Fixes the arguments that stay the same, so each call below shows just the tab, chip, search
    // text and, where it matters, the user's Recipes. No files are queued.
    const auto sections = [](LibraryTab tab, LibraryFilter filter, const QString& search,
                             std::vector<RecipeSummary> summaries = {}) {
        return LibrarySection::sections(tab, filter, search, {}, summaries, {});
    };

    // Surrounding spaces are trimmed; every step holding "jpeg" in any case, the PDF chip ignored.
    const auto jpegSteps = sections(LibraryTab::steps, LibraryFilter::ofFamily(StepFamily::pdf), " jpeg ");
    ASSERT_EQ(jpegSteps.size(), 1u);
    EXPECT_EQ(jpegSteps[0].id, QStringLiteral("search"));
    // The title quotes the search without its outer spaces, and both the noun and the verb follow
    // the count: "4 steps match" here, "1 step matches" below.
    EXPECT_EQ(jpegSteps[0].title, QStringLiteral("4 steps match \u201cjpeg\u201d"));
    EXPECT_EQ(entryIDs(jpegSteps[0]),
              (QStringList{"step:" + kind("resize-image"), "step:" + kind("convert-image"),
                           "step:" + kind("strip-metadata"), "step:" + kind("optimize-image")}));

    // Every word, in any order, anywhere; an accented term finds the plain letter in any case.
    const auto twoWords = sections(LibraryTab::steps, LibraryFilter::all(), "plain pdf");
    ASSERT_EQ(twoWords.size(), 1u);
    EXPECT_EQ(twoWords[0].title, QStringLiteral("1 step matches \u201cplain pdf\u201d"));
    EXPECT_EQ(entryIDs(twoWords[0]), QStringList{"step:" + kind("pdf-to-text")});
    // Words part at any white space: a tab, a no-break space, an ideographic space.
    for (const QString& query : {QStringLiteral("PDF Plain"), QStringLiteral("PDF\tPlain"),
                                 QStringLiteral("PDF\u00a0Plain"), QStringLiteral("PDF\u3000 Plain")}) {
        SCOPED_TRACE(query.toStdString());
        const auto parted = sections(LibraryTab::steps, LibraryFilter::all(), query);
        ASSERT_EQ(parted.size(), 1u);
        EXPECT_EQ(entryIDs(parted[0]), entryIDs(twoWords[0]));
    }
    const auto accented = sections(LibraryTab::steps, LibraryFilter::all(), QStringLiteral("R\u00c9NAME"));
    ASSERT_EQ(accented.size(), 1u);
    EXPECT_EQ(entryIDs(accented[0]), QStringList{"step:" + kind("rename")});

    // On the Recipes tab the own Recipes are searched too; one listed twice stands once.
    RecipeSummary mine = ownRecipe("Café Menu", {step("compress-pdf")});
    // The other direction of the accent rule: here the name has the accent and the search does
    // not. The Recipe is passed in twice to show that the count in the title is taken after
    // duplicates are removed.
    const auto recipes =
        sections(LibraryTab::recipes, LibraryFilter::myRecipes(), QStringLiteral("cafe"), {mine, mine});
    ASSERT_EQ(recipes.size(), 1u);
    EXPECT_EQ(recipes[0].title, QStringLiteral("1 Recipe matches \u201ccafe\u201d"));
    // No Recipes of the user are passed here, so both matches are built-in ones.
    const auto mp3 = sections(LibraryTab::recipes, LibraryFilter::all(), QStringLiteral("mp3"));
    ASSERT_EQ(mp3.size(), 1u);
    EXPECT_EQ(mp3[0].title, QStringLiteral("2 Recipes match \u201cmp3\u201d"));

    EXPECT_TRUE(sections(LibraryTab::steps, LibraryFilter::all(), QStringLiteral("zebra")).empty())
        << "no match gives no section, not an empty one";
    // Once the search is trimmed to nothing the chip counts again, so the result equals the PDF
    // chip's own sections.
    EXPECT_EQ(sections(LibraryTab::steps, LibraryFilter::ofFamily(StepFamily::pdf), QStringLiteral("  \n")),
              LibrarySection::stepSections(LibraryFilter::ofFamily(StepFamily::pdf), {}))
        << "white space alone is no search";
}

TEST(LibraryModel, SelectionMovesWithinTheVisibleEntries) {
    RecipeSummary mine = ownRecipe("Mine", {step("rename")});
    // The same Recipe stands in both sections. Going through them in order and keeping its first
    // place gives x, the Recipe, y, which are the three entries the moves below go through.
    const std::vector<LibrarySection> twice{
        {"a", "A", {LibraryEntry::step("x"), LibraryEntry::recipe(mine)}},
        {"b", "B", {LibraryEntry::recipe(mine), LibraryEntry::step("y")}}};
    const auto visible = ui::visibleEntries(twice);
    ASSERT_EQ(visible.size(), 3u) << "an entry in two sections is visible once";
    const QString x = "step:x", m = LibraryEntry::recipe(mine).id(), y = "step:y";

    struct Row {
        const char* name;
        std::optional<QString> from;
        int offset;
        std::optional<QString> to;
    };
    // A move stops at the ends and does not wrap: from y, at index 2, one down would be 3 and
    // stays at 2. With nothing selected, or an entry that is no longer visible, the first is taken
    // whichever way the move goes, so Up does not jump to the last.
    const Row rows[] = {
        {"Down with nothing selected takes the first", std::nullopt, 1, x},
        {"Up with nothing selected takes the first", std::nullopt, -1, x},
        {"a hidden selection counts as none", QStringLiteral("step:gone"), 1, x},
        {"Down from the first", x, 1, m},
        {"Down at the end stays", y, 1, y},
        {"Up at the top stays", x, -1, x},
        {"Up from the last", y, -1, m},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ui::movedSelection(visible, row.from, row.offset), row.to);
    }
    const std::vector<LibraryEntry> single{LibraryEntry::step("x")};
    EXPECT_EQ(ui::movedSelection(single, std::nullopt, 1), x);
    EXPECT_EQ(ui::movedSelection(single, std::nullopt, -1), x);
    // With no entries there is nothing to select, so the result is no selection rather than an
    // index into an empty list.
    EXPECT_EQ(ui::movedSelection({}, std::nullopt, 1), std::nullopt);
}

TEST(LibraryModel, TheEmptyListSaysWhy) {
    struct Row {
        LibraryTab tab;
        LibraryFilter filter;
        QString search;
        QString message;
    };
    // A search text comes before the chip: "zz" names the search although the chip for these files
    // has a message of its own. The text is taken as given, so two spaces count as a search here
    // and are quoted untrimmed. Without a search, the chips for these files and for the user's
    // Recipes have their own messages on the Recipes tab; the other rows get the general one, even
    // the chip for these files on the steps tab.
    const Row rows[] = {
        {LibraryTab::recipes, LibraryFilter::forTheseFiles(), "zz", "No Recipes match \u201czz\u201d."},
        {LibraryTab::steps, LibraryFilter::all(), "  ", "No steps match \u201c  \u201d."},
        {LibraryTab::recipes, LibraryFilter::forTheseFiles(), "", "No Recipe fits these files yet."},
        {LibraryTab::recipes, LibraryFilter::myRecipes(), "", "Recipes you save show up here."},
        {LibraryTab::steps, LibraryFilter::forTheseFiles(), "", "Nothing here yet."},
        {LibraryTab::recipes, LibraryFilter::ofFamily(StepFamily::anyFile), "", "Nothing here yet."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message.toStdString());
        EXPECT_EQ(ui::libraryEmptyMessage(row.tab, row.filter, row.search), row.message);
    }
}

} // namespace
} // namespace quorvelle
