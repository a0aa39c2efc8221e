/*
 * Compiles small sets of files and steps into plans, then checks what the user is told about them:
 * explanation lines, a mark for each step and file, and which rows are dimmed or highlighted on
 * hover. The helpers build files and actions in memory and send them through the real compiler, so
 * the expected texts also depend on the compiler's skips and warnings. Steps and files are matched
 * by id, and each helper call makes a new one, so a test must keep hold of any action it wants to
 * look up later.
 */
#include "core/plan/PlanExplanations.h"

#include "core/plan/PipelineCompiler.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/OptimizeParameters.h"
#include "core/steps/ResizeParameters.h"
#include "core/steps/StripMetadataParameters.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

// Also used in an expected text, because an unknown step is shown with its full identifier.
const QString prefix = QStringLiteral("com.harvik.quorvelle.action.");

// The data is taken as raw bytes, so tests can pass settings that don't decode.
ActionInstance step(const QString& suffix, QByteArray data, bool enabled = true) {
    return {QUuid::createUuid(), prefix + suffix, enabled, 1, std::move(data)};
}
ActionInstance resize() {
    return step("resize-image", *ResizeParameters{}.encodedData());
}
ActionInstance convert() {
    return step("convert-image", *ConvertParameters{}.encodedData());
}

// The folder is created on the first call and shared by later ones. Nothing is written into it
// here, and every file gets a pixel size of 800 by 600 whatever its kind.
InputFile input(const QString& name, FileKind kind = FileKind::image(ImageFormat::png),
                FileStatus status = FileStatus::ready()) {
    static const fs::path folder = test::makeTempFolder();
    InputFile file;
    file.id = QUuid::createUuid();
    file.sourceURL = folder / name.toStdString();
    file.displayName = name;
    file.fileKind = kind;
    file.facts.pixelSize = PixelSize{800, 600};
    file.status = std::move(status);
    return file;
}

// Plans of the given files under the given steps, compiled as the preview does.
std::vector<PlannedFile> planned(const std::vector<InputFile>& files,
                                 const std::vector<ActionInstance>& actions) {
    // Callers pick results by position, so they rely on the plans coming back in the order of the
    // given files.
    return PipelineCompiler(OutputPolicy{}).compile(files, Pipeline{actions}).files;
}

TEST(PlanExplanations, AFailedFileIsExplainedByItsMessageAlone) {
    const PlannedFile file = planned({input("x.png", FileKind::image(ImageFormat::png),
                                            FileStatus::failed("The file couldn't be read."))},
                                     {resize()})
                                 .at(0);
    EXPECT_EQ(explanationLines(file), QStringList{"The file couldn't be read."});
    EXPECT_EQ(explanationText(file), "The file couldn't be read.");
}

TEST(PlanExplanations, ACleanImagePlanHasNoExplanation) {
    const PlannedFile file = planned({input("x.png")}, {resize(), convert()}).at(0);
    // Makes sure both steps were planned, so that the absent explanation below can't come from an
    // empty plan.
    EXPECT_EQ(file.steps.size(), 2u);
    EXPECT_EQ(explanationText(file), std::nullopt);
}

TEST(PlanExplanations, SkipLinesNameTheStepOnlyWhenTheReasonDoesNot) {
    const ActionInstance unreadable = step("convert-image", "{}");
    const ActionInstance unknown = step("teleport", "{}");
    const PlannedFile file =
        planned({input("doc.pdf", FileKind::pdf())}, {resize(), unreadable, unknown}).at(0);
    // The first reason already names Resize, so it stands alone. The second gets the step's title
    // in front, and the third, which has no known title, gets the full identifier.
    EXPECT_EQ(explanationLines(file),
              (QStringList{
                  "Resize doesn't support this file type.",
                  "Convert Image: This step's settings couldn't be read.",
                  prefix + "teleport: Unknown step. It may come from a newer version of Quorvelle.",
              }));

    // Skips are replaced by hand to reach names the compiler didn't give. An empty name drops the
    // separator too, while a name of two spaces isn't trimmed and counts as a name.
    PlannedFile nameless = file;
    nameless.skips = {{QUuid::createUuid(), "", "Something went wrong.", ActionSkip::Kind::problem},
                      {QUuid::createUuid(), "  ", "Spaces only.", ActionSkip::Kind::problem}};
    EXPECT_EQ(explanationLines(nameless), (QStringList{"Something went wrong.", "  : Spaces only."}));
}

TEST(PlanExplanations, WarningsComeBeforeSkipsAndDetailsAfterThem) {
    ConvertParameters toJPEG;
    toJPEG.format = OutputImageFormat::jpeg;
    InputFile transparent = input("t.png");
    transparent.facts.hasAlpha = true;
    ResizeParameters zeroWidth;
    zeroWidth.mode = ResizeMode::width;
    // Zero lies below the allowed range of 1 to 1,000,000, so the resize step is skipped with a
    // message about its settings.
    zeroWidth.width = 0;
    PlannedFile file = planned({transparent}, {step("resize-image", *zeroWidth.encodedData()),
                                               step("convert-image", *toJPEG.encodedData())})
                           .at(0);
    OptimizeParameters optimize;
    // These steps are added after compiling, since the details are read from the plan's step list.
    file.steps.push_back(ExecutionStep::stripMetadata(StripMetadataParameters{}, true));
    file.steps.push_back(ExecutionStep::optimizeJPEG(optimize));
    const QStringList details = stepDetailLines(file);
    // Only the two added steps give a line; what was planned for the conversion has no detail text
    // and leaves no blank line.
    ASSERT_EQ(details.size(), 2);
    EXPECT_TRUE(details[0].endsWith(" · orientation kept for correct display"));
    EXPECT_EQ(details[1], ExecutionStep::optimizeJPEG(optimize).detailText());
    // The skip comes from the first step and the warning from the second, yet the warning is
    // printed first: lines are grouped by kind, not by step order.
    EXPECT_EQ(
        explanationText(file),
        (QStringList{
             "JPEG doesn't support transparency. Transparent areas will be flattened to a white background.",
             "Resize settings are invalid. Sizes must be from 1 to 1,000,000 px, and a percentage from 1 to "
             "100000%."} +
         details)
            .join('\n'));
}

TEST(StepMarks, FollowTheFileStatusAndTheSkips) {
    // "nope" can't be read as settings, which makes this step a problem for any file that is
    // ready, whatever its type.
    const ActionInstance r = resize(), badConvert = step("convert-image", "nope");
    ActionInstance off = step("rename", "{}", false);
    const std::vector<ActionInstance> actions{r, badConvert, off};
    const std::vector<PlannedFile> files =
        planned({input("a.png"), input("doc.pdf", FileKind::pdf()),
                 input("u", FileKind::unsupported(), FileStatus::unsupported("A folder.")),
                 input("f.png", FileKind::image(ImageFormat::png), FileStatus::failed("Unreadable.")),
                 input("l.png", FileKind::image(ImageFormat::png), FileStatus::probing())},
                actions);
    using M = StepMark;
    // A ready file gets a mark per step: the PDF merely skips Resize, which doesn't support it,
    // but can't run the unreadable Convert. For an unsupported file every enabled step is a skip,
    // and for a failed one every enabled step is a cannot, so the file's status outweighs the
    // step's own problem. A disabled step stays off throughout.
    EXPECT_EQ(stepMarks(files[0], actions), (std::vector<M>{M::runs, M::cannot, M::off}));
    EXPECT_EQ(stepMarks(files[1], actions), (std::vector<M>{M::skips, M::cannot, M::off}));
    EXPECT_EQ(stepMarks(files[2], actions), (std::vector<M>{M::skips, M::skips, M::off}));
    EXPECT_EQ(stepMarks(files[3], actions), (std::vector<M>{M::cannot, M::cannot, M::off}));
    // While a file is still being probed there is no list of marks at all, but asking about a
    // single disabled step still answers off, as that doesn't depend on the file.
    EXPECT_EQ(stepMarks(files[4], actions), std::nullopt);
    EXPECT_EQ(stepMarkForActionAndFile(off, files[4]), M::off);
    EXPECT_EQ(stepMarkForActionAndFile(r, files[4]), std::nullopt);
    // A step the file has no record of (added after compiling) passes it by.
    EXPECT_EQ(stepMarkForActionAndFile(convert(), files[0]), M::skips);

    EXPECT_EQ(stepMarksSummary(files[0], actions), "Runs Resize Image. Can't run Convert Image.");
    EXPECT_EQ(stepMarksSummary(files[1], actions), "Skips Resize Image. Can't run Convert Image.");
    EXPECT_EQ(stepMarksSummary(files[4], actions), std::nullopt);
    // With no steps, or only disabled ones, there is nothing to name, so the result is absent
    // rather than empty.
    EXPECT_EQ(stepMarksSummary(files[0], {}), std::nullopt);
    EXPECT_EQ(stepMarksSummary(files[0], {off}), std::nullopt);
}

TEST(StepMarks, SummaryJoinsNamesAsAListAndNamesUnknownKinds) {
    const std::vector<ActionInstance> actions{resize(), convert(), resize(), step("teleport", "{}")};
    const PlannedFile file = planned({input("a.png")}, actions).at(0);
    // Names are grouped by mark, so both Resize steps appear, in step order and without merging.
    // Unknown kinds get a general title here, not the identifier used in the explanations.
    EXPECT_EQ(stepMarksSummary(file, actions),
              "Runs Resize Image, Convert Image, and Resize Image. Can't run Unknown Step.");
    // Marks pair with actions by position. With two marks for four actions, only the first two
    // actions are named.
    const std::vector<StepMark> two{StepMark::runs, StepMark::runs};
    EXPECT_EQ(stepNames(StepMark::runs, actions, two), (QStringList{"Resize Image", "Convert Image"}));
}

TEST(StepFocus, HoveringLinksStepsAndFiles) {
    const ActionInstance r = resize();
    ActionInstance off = convert();
    off.isEnabled = false;
    const std::vector<ActionInstance> actions{r, off};
    const std::vector<PlannedFile> files =
        planned({input("a.png"), input("doc.pdf", FileKind::pdf()),
                 input("l.png", FileKind::image(ImageFormat::png), FileStatus::probing())},
                actions);
    const std::optional<StepFocus> none;
    const StepFocus onResize = StepFocus::step(r.id), onOff = StepFocus::step(off.id);

    // A file is dimmed only when the hovered step is enabled and known to pass it by, as with the
    // PDF and Resize. A loading file, a disabled step, a step id not in the list, no focus and
    // focus on a file all leave it as it is.
    EXPECT_FALSE(dimsFile(files[0], onResize, actions));
    EXPECT_TRUE(dimsFile(files[1], onResize, actions));
    EXPECT_FALSE(dimsFile(files[2], onResize, actions)); // loading
    EXPECT_FALSE(dimsFile(files[1], onOff, actions));
    EXPECT_FALSE(dimsFile(files[1], none, actions));
    EXPECT_FALSE(dimsFile(files[1], StepFocus::file(files[1].id()), actions));
    EXPECT_FALSE(dimsFile(files[1], StepFocus::step(QUuid::createUuid()), actions));

    // The other direction: hovering a file dims the steps that don't run on it, including disabled
    // ones. An id that matches no file dims nothing.
    EXPECT_FALSE(dimsStep(r, StepFocus::file(files[0].id()), files));
    EXPECT_TRUE(dimsStep(off, StepFocus::file(files[0].id()), files));
    EXPECT_TRUE(dimsStep(r, StepFocus::file(files[1].id()), files));
    EXPECT_FALSE(dimsStep(r, StepFocus::file(QUuid::createUuid()), files));
    EXPECT_FALSE(dimsStep(r, onResize, files));
    EXPECT_FALSE(dimsStep(r, none, files));

    // Focus on the step isn't enough: with no files, or with the step disabled, nothing is
    // highlighted.
    EXPECT_TRUE(highlightsStep(r, onResize, files));
    EXPECT_FALSE(highlightsStep(r, onResize, {}));
    EXPECT_FALSE(highlightsStep(off, onOff, files));
    EXPECT_FALSE(highlightsStep(r, onOff, files));
    // The same id used as a file focus must not match the step, so the kind of focus counts as
    // well as the id.
    EXPECT_FALSE(highlightsStep(r, StepFocus::file(r.id), files));

    EXPECT_NE(qHash(StepFocus::step(r.id)), qHash(StepFocus::file(r.id)));
}

} // namespace
} // namespace quorvelle
