/*
 * Checks what the command disclosure of a step says for a given plan. Each test compiles a plan
 * from made-up input files and steps, asks forStep() about one step id, and compares the kind, the
 * note and the command lines. The outcomes covered are no file the step runs on, a step without a
 * tool, and commands taken from the first file that fits. No window is opened and no tool is
 * started here.
 */
#include "ui/steps/CommandDisclosureContent.h"

#include "PlanFixtures.h"
#include "core/steps/ConvertParameters.h"

#include <gtest/gtest.h>

namespace quorvelle::ui {
namespace {

using Kind = CommandDisclosureContent::Kind;
using test::compilePlan;
using test::makeInput;
using test::makeStep;

const QString noFile = QStringLiteral("Add a file this step works on to see its command.");
const QString noTool = QStringLiteral("No tool runs for this step. Quorvelle sets the name itself.");

// Only the format differs from the default parameters; the result is the encoded form a step
// carries.
QByteArray convertTo(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    return *parameters.encodedData();
}

TEST(CommandDisclosureContent, WithoutAFileTheStepRunsOnItSaysSo) {
    const ActionInstance resize = makeStep("resize-image");
    // The false switches the step off, so it is in the list but has no file to run on.
    const ActionInstance off = makeStep("optimize-image", std::nullopt, false);
    const ActionInstance rotate = makeStep("rotate-pages");
    const std::vector<InputFile> images{makeInput(QStringLiteral("a.jpg")),
                                        makeInput(QStringLiteral("b.png"))};
    const struct {
        const char* name;
        std::vector<InputFile> files;
        std::vector<ActionInstance> steps;
        // The id asked about is kept apart from the steps, so the last row can ask about one that
        // belongs to none of them.
        QUuid shown;
    } cases[] = {
        {"an empty queue", {}, {resize}, resize.id},
        {"a step that is off", images, {resize, off}, off.id},
        {"a step every file passes by", images, {rotate}, rotate.id},
        {"a step not in the plan", images, {resize}, QUuid::createUuid()},
    };
    for (const auto& row : cases) {
        // Names the row in a failure message, as the checks are the same for each row.
        SCOPED_TRACE(row.name);
        const CommandDisclosureContent content =
            CommandDisclosureContent::forStep(row.shown, compilePlan(row.files, row.steps));
        EXPECT_EQ(content.kind, Kind::noFile);
        EXPECT_EQ(content.text, noFile);
        EXPECT_TRUE(content.commands.isEmpty());
    }
}

// The step does apply to the file here, which is why the answer is noTool and not noFile.
TEST(CommandDisclosureContent, ARenameRunsNoTool) {
    const ActionInstance rename = makeStep("rename");
    const CommandDisclosureContent content = CommandDisclosureContent::forStep(
        rename.id, compilePlan({makeInput(QStringLiteral("a.jpg"))}, {rename}));
    EXPECT_EQ(content.kind, Kind::noTool);
    EXPECT_EQ(content.text, noTool);
}

TEST(CommandDisclosureContent, TheLinesAreThoseOfTheFirstFileTheStepAppliesTo) {
    const ActionInstance resize = makeStep("resize-image");
    // The PDF comes first in the queue but resize passes it by.
    const ExecutionPlan plan =
        compilePlan({makeInput(QStringLiteral("scan.pdf"), FileKind::pdf()),
                     makeInput(QStringLiteral("Beach day's.jpg")), makeInput(QStringLiteral("other.jpg"))},
                    {resize});
    const CommandDisclosureContent content = CommandDisclosureContent::forStep(resize.id, plan);
    ASSERT_EQ(content.kind, Kind::commands);
    // Files keep their queue order in the plan: index 0 is the PDF and index 1 the first image,
    // whose name the note must quote as well.
    EXPECT_EQ(content.commands, CommandPreview::commandsForStep(resize.id, plan.files[1]));
    EXPECT_EQ(content.text, QStringLiteral("Shown for “Beach day's.jpg”. The run uses temporary copies."));
    ASSERT_EQ(content.commands.size(), 1);
    // A single quote cannot stand inside single quotes in a shell, so the quoting is closed, an
    // escaped quote added and the quoting opened again: day's becomes day'\''s.
    EXPECT_TRUE(content.commands[0].shellLine().contains(QStringLiteral("'Beach day'\\''s.jpg'")))
        << content.commands[0].shellLine().toStdString();
}

TEST(CommandDisclosureContent, TheNoteSaysWhenImageMagickWorkIsShared) {
    const ActionInstance resize = makeStep("resize-image");
    const ActionInstance convert = makeStep("convert-image", convertTo(OutputImageFormat::png));
    const ActionInstance strip = makeStep("strip-metadata");
    // Resize and convert share one ImageMagick call for this file, so both get the extra sentence,
    // while strip-metadata does not. In the second plan resize has no other step to share with,
    // and the sentence goes away.
    const ExecutionPlan plan = compilePlan({makeInput(QStringLiteral("a.jpg"))}, {resize, convert, strip});
    const QString first = QStringLiteral("Shown for “a.jpg”. The run uses temporary copies.");
    // Starts with a space because it is appended directly to the first sentence.
    const QString shared =
        QStringLiteral(" ImageMagick runs this in one call with this file’s other ImageMagick steps.");
    EXPECT_EQ(CommandDisclosureContent::forStep(resize.id, plan).text, first + shared);
    EXPECT_EQ(CommandDisclosureContent::forStep(convert.id, plan).text, first + shared);
    EXPECT_EQ(CommandDisclosureContent::forStep(strip.id, plan).text, first);
    const ExecutionPlan alone = compilePlan({makeInput(QStringLiteral("a.jpg"))}, {resize});
    EXPECT_EQ(CommandDisclosureContent::forStep(resize.id, alone).text, first);
}

TEST(CommandDisclosureContent, CopyJoinsTheShownLinesWithLineFeeds) {
    // A JPEG target runs ImageMagick and then MozJPEG: two commands.
    const ActionInstance convert = makeStep("convert-image", convertTo(OutputImageFormat::jpeg));
    const CommandDisclosureContent content = CommandDisclosureContent::forStep(
        convert.id,
        compilePlan({makeInput(QStringLiteral("My photo.png"), FileKind::image(ImageFormat::png))},
                    {convert}));
    // Fatal on purpose: the lines below read both entries by index.
    ASSERT_EQ(content.commands.size(), 2);
    const QString copied = content.copiedText();
    EXPECT_EQ(copied, content.commands[0].shellLine() + QLatin1Char('\n') + content.commands[1].shellLine());
    // Two commands need one line feed between them. The count also shows that neither command line
    // contains one itself.
    EXPECT_EQ(copied.count(QLatin1Char('\n')), 1);
    EXPECT_FALSE(copied.endsWith(QLatin1Char('\n')));
    // The order matters: magick has to come before cjpeg, in the list as in the copied text.
    EXPECT_EQ(content.commands[0].executable, QStringLiteral("magick"));
    EXPECT_EQ(content.commands[1].executable, QStringLiteral("cjpeg"));
}

} // namespace
} // namespace quorvelle::ui
