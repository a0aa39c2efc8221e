/*
 * Compiles hand-built inputs and step lists into plans and checks row statuses, skips, warnings,
 * recorded steps, and output names and folders. Most inputs describe files that don't exist,
 * because planning works from the InputFile values and consults the disk about output folders and
 * the names in them. Order matters throughout: files are named one after another, an earlier
 * file's claimed name is taken for later ones, and sequence numbers follow the same order. Each
 * test gets a fresh temporary folder, so items left on disk can't change another test's names.
 */
#include "core/plan/PipelineCompiler.h"

#include "core/steps/ConvertParameters.h"
#include "core/steps/OptimizeParameters.h"
#include "core/steps/RenameParameters.h"
#include "core/steps/ResizeParameters.h"
#include "core/text/PathNames.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <fstream>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

const QString resizeID = QStringLiteral("com.harvik.quorvelle.action.resize-image");
const QString convertID = QStringLiteral("com.harvik.quorvelle.action.convert-image");
// Matches no known step, so tests can check how a plan treats a step it can't compile.
const QString unknownID = QStringLiteral("com.harvik.quorvelle.action.teleport");

// Every call makes a new id, so a test that compares ids must keep the step in a variable. The
// settings are raw bytes, which lets tests pass data that can't be decoded.
ActionInstance step(const QString& kind, QByteArray data, bool enabled = true) {
    return {QUuid::createUuid(), kind, enabled, 1, std::move(data)};
}
ActionInstance resize(ResizeParameters parameters = {}) {
    return step(resizeID, *parameters.encodedData());
}
ActionInstance convert(OutputImageFormat format = OutputImageFormat::webp) {
    ConvertParameters parameters;
    parameters.format = format;
    return step(convertID, *parameters.encodedData());
}

ActionInstance rename(RenameParameters parameters) {
    return step(QStringLiteral("com.harvik.quorvelle.action.rename"), *parameters.encodedData());
}
// Gives names such as "n1.png" and "n2.png", so a name shows directly which index the file was
// given.
ActionInstance numbered() {
    RenameParameters parameters;
    parameters.operation = RenameOperation::sequence;
    parameters.sequencePrefix = "n";
    parameters.sequencePadding = 1;
    return rename(parameters);
}
ActionInstance optimize() {
    OptimizeParameters parameters;
    parameters.mode = OptimizeMode::lossless;
    return step(QStringLiteral("com.harvik.quorvelle.action.optimize-image"), *parameters.encodedData());
}

// Only describes a file and creates nothing on disk. The kind defaults to PNG whatever the name
// says, so "photo.jpg" is a PNG here unless a kind is passed. The key is the path as spelled,
// without the link resolution that initFromURL does.
InputFile input(const fs::path& folder, const QString& name,
                FileKind kind = FileKind::image(ImageFormat::png), FileStatus status = FileStatus::ready()) {
    InputFile file;
    file.id = QUuid::createUuid();
    file.sourceURL = folder / name.toStdString();
    file.identityKey = keyText(file.sourceURL);
    file.displayName = name;
    file.fileKind = kind;
    file.byteCount = 1000;
    file.facts.pixelSize = PixelSize{4000, 3000};
    file.status = std::move(status);
    return file;
}

// Creates missing parent folders first, because opening a stream doesn't. An existing file is cut
// to one byte.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path).put('x');
}

QStringList warningTexts(const PlannedFile& file) {
    QStringList texts;
    for (const PipelineWarning& warning : file.warnings)
        texts.append(warning.message);
    return texts;
}

// Both names go in with one arg call, so a "%2" inside the first name would not be taken for the
// second placeholder.
QString collision(const QString& natural, const QString& saved) {
    return QStringLiteral("“%1” conflicts with another output or an existing file. It will be saved as “%2”.")
        .arg(natural, saved);
}

std::vector<QString> names(const ExecutionPlan& plan) {
    std::vector<QString> result;
    for (const PlannedFile& file : plan.files)
        result.push_back(file.resolvedFileName.value_or(QStringLiteral("<none>")));
    return result;
}

// The framework builds a new fixture for each test, so no folder or claimed name carries over. The
// output path is derived from the folder and must stay declared after it. It isn't created here: a
// test that needs items in it makes them itself.
class PipelineCompilerTest : public ::testing::Test {
protected:
    fs::path folder = test::makeTempFolder();
    fs::path output = folder / "Quorvelle Output";
    PipelineCompiler compiler{OutputPolicy{}};
};

TEST_F(PipelineCompilerTest, NoFilesOrNoEnabledStepsGiveNoOutputs) {
    EXPECT_TRUE(compiler.compile({}, Pipeline{{resize()}}).files.empty());

    ActionInstance off = resize();
    // A disabled step must act as if it weren't there: the loop below expects the same plan for it
    // as for an empty pipeline.
    off.isEnabled = false;
    const std::vector<InputFile> files{input(folder, "a.png"),
                                       input(folder, "b.png", FileKind::pdf(), FileStatus::probing())};
    for (const Pipeline& pipeline : {Pipeline{}, Pipeline{{off}}}) {
        SCOPED_TRACE(pipeline.actions.empty() ? "no steps" : "a disabled step");
        const ExecutionPlan plan = compiler.compile(files, pipeline);
        ASSERT_EQ(plan.files.size(), 2u);
        EXPECT_EQ(plan.files[0].status, PlannedRowStatus::ready());
        EXPECT_EQ(plan.files[1].status, PlannedRowStatus::loading());
        // With nothing to do, the final state is just the input's first state, and neither a name
        // nor a folder is set. Such a row therefore doesn't count as an output even though it is
        // ready.
        EXPECT_EQ(plan.files[0].finalState, VirtualFileState::initFromInputFile(files[0]));
        EXPECT_FALSE(plan.files[0].resolvedFileName);
        EXPECT_FALSE(plan.files[0].destinationFolder);
        EXPECT_EQ(plan.outputFileCount(), 0);
    }
}

TEST_F(PipelineCompilerTest, FailedAndUnsupportedInputsKeepTheirTextsAndAreNotSimulated) {
    const std::vector<InputFile> files{
        input(folder, "pkg.app", FileKind::unsupported(),
              FileStatus::unsupported("Folders can't be processed.")),
        input(folder, "a.png"),
        input(folder, "b.png", FileKind::image(ImageFormat::png), FileStatus::failed("Unreadable.")),
        input(folder, "c.png")};
    const ExecutionPlan plan = compiler.compile(files, Pipeline{{resize(), convert()}});
    ASSERT_EQ(plan.files.size(), 4u);
    EXPECT_EQ(plan.files[0].status, PlannedRowStatus::unsupported("Folders can't be processed."));
    EXPECT_EQ(plan.files[2].status, PlannedRowStatus::failed("Unreadable."));
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        const PlannedFile& file = plan.files[i];
        EXPECT_EQ(file.input, files[i]);
        // Having no final state at all separates these rows from skipped ones, which were
        // simulated and keep their first state.
        EXPECT_FALSE(file.finalState);
        EXPECT_TRUE(file.skips.empty() && file.warnings.empty() && file.steps.empty() &&
                    file.stepGroups.empty());
        EXPECT_TRUE(file.appliedActionIDs.empty());
        EXPECT_FALSE(file.resolvedFileName || file.destinationFolder || file.collisionAdjusted);
    }
    EXPECT_EQ(names(plan), (std::vector<QString>{"<none>", "a.webp", "<none>", "c.webp"}));
    EXPECT_EQ(plan.unsupportedFileCount(), 1);
    EXPECT_EQ(plan.failedFileCount(), 1);
    EXPECT_EQ(plan.outputFileCount(), 2);
}

TEST_F(PipelineCompilerTest, OnlySimulatedFilesCountTowardsTheEligibleIndex) {
    const std::vector<InputFile> files{
        input(folder, "u.app", FileKind::unsupported(), FileStatus::unsupported("A package.")),
        input(folder, "a.png"),
        input(folder, "f.png", FileKind::image(ImageFormat::png), FileStatus::failed("Unreadable.")),
        input(folder, "p.png", FileKind::image(ImageFormat::png), FileStatus::probing()),
        input(folder, "c.png")};
    // The unsupported and failed files use up no number, while the probing one does: a.png is n1,
    // p.png is n2 and c.png is n3. If refused files counted, a.png would start at n2.
    EXPECT_EQ(names(compiler.compile(files, Pipeline{{numbered()}})),
              (std::vector<QString>{"<none>", "n1.png", "<none>", "n2.png", "n3.png"}));
}

TEST_F(PipelineCompilerTest, AStepThatAppliesWithoutExecutionStepsStillProducesAnOutput) {
    // A rename with default settings leaves the name as it is. It still counts as applied,
    // although it adds no execution step.
    const ActionInstance r = resize(), same = rename({}), other = numbered();
    const PlannedFile file =
        compiler.compile({input(folder, "doc.pdf", FileKind::pdf())}, Pipeline{{r, same}}).files.at(0);
    // Partial because the resize passes the PDF by while the rename applies.
    EXPECT_EQ(file.status, PlannedRowStatus::partial());
    EXPECT_EQ(file.skips.size(), 1u);
    EXPECT_EQ(file.resolvedFileName, "doc.pdf");
    EXPECT_TRUE(file.steps.empty());
    // The group is recorded with an empty step list, so the plan still shows that this action
    // applied.
    EXPECT_EQ(file.stepGroups, (std::vector<AppliedSteps>{{same.id, {}}}));

    // A plain copy under its own name is counted as unchanged; a renamed copy is not.
    const ExecutionPlan plan =
        compiler.compile({input(folder, "a.pdf", FileKind::pdf()), input(folder, "b.png")}, Pipeline{{same}});
    EXPECT_EQ(plan.unchangedOutputCount(), 2);
    EXPECT_EQ(
        compiler.compile({input(folder, "a.pdf", FileKind::pdf())}, Pipeline{{other}}).unchangedOutputCount(),
        0);
    // Plain copies need no external tool, so both queries stay empty although the plan has two
    // outputs.
    EXPECT_TRUE(plan.requiredTools().empty());
    EXPECT_TRUE(plan.imageMagickOutputFormats().empty());
}

TEST_F(PipelineCompilerTest, OptimizingBeforeALaterConversionIsWarnedAbout) {
    // Given once per file, however many optimize steps come before a conversion: the second case
    // has two such pairs and expects one warning. An optimize step after the last conversion gives
    // none.
    const QString warning = "Optimizing before a later conversion may provide little final benefit.";
    const struct {
        const char* name;
        std::vector<ActionInstance> actions;
        QStringList warnings;
    } cases[] = {
        {"optimize, convert", {optimize(), convert()}, {warning}},
        {"optimize, convert, optimize, convert",
         {optimize(), convert(OutputImageFormat::png), optimize(), convert()},
         {warning}},
        {"convert, optimize", {convert(OutputImageFormat::png), optimize()}, {}},
        {"optimize alone", {optimize()}, {}},
    };
    // Nothing exists in the output folder during this loop. The file that forces a collision is
    // made only afterwards, since it would add a second warning to the cases that produce a.webp.
    for (const auto& c : cases) {
        const PlannedFile file = compiler.compile({input(folder, "a.png")}, Pipeline{c.actions}).files.at(0);
        EXPECT_EQ(warningTexts(file), c.warnings) << c.name;
    }
    // The collision warning comes after it.
    touch(output / "a.webp");
    EXPECT_EQ(warningTexts(
                  compiler.compile({input(folder, "a.png")}, Pipeline{{optimize(), convert()}}).files.at(0)),
              (QStringList{warning, collision("a.webp", "a-2.webp")}));
}

TEST_F(PipelineCompilerTest, AppliedStepsAreRecordedInPipelineOrder) {
    const ActionInstance r = resize(), c = convert();
    const InputFile photo = input(folder, "photo.png");
    const PlannedFile file = compiler.compile({photo}, Pipeline{{r, c}}).files.at(0);

    EXPECT_EQ(file.status, PlannedRowStatus::ready());
    EXPECT_EQ(file.appliedActionIDs, (std::vector<QUuid>{r.id, c.id}));
    ASSERT_EQ(file.steps.size(), 2u);
    EXPECT_TRUE(file.steps[0].is<ExecutionStep::Resize>());
    EXPECT_TRUE(file.steps[1].is<ExecutionStep::Convert>());
    ASSERT_EQ(file.stepGroups.size(), 2u);
    // Each group pairs an action's id with the execution steps it added, so the groups read in
    // order give the same list as the flat steps.
    EXPECT_EQ(file.stepGroups[0], (AppliedSteps{r.id, {file.steps[0]}}));
    EXPECT_EQ(file.stepGroups[1], (AppliedSteps{c.id, {file.steps[1]}}));
    ASSERT_TRUE(file.finalState);
    // The default resize takes 4000×3000 to 1600×1200: both sides are multiplied by 0.4, so the
    // proportions stay the same.
    EXPECT_EQ(file.finalState->pixelSize, (PixelSize{1600, 1200}));
    EXPECT_EQ(file.finalState->format, ImageFormat::webp);
    EXPECT_EQ(file.resolvedFileName, "photo.webp");
    EXPECT_EQ(file.destinationFolder, output);
    EXPECT_EQ(file.destinationPath(), output / "photo.webp");
    EXPECT_FALSE(file.collisionAdjusted);
    EXPECT_TRUE(file.skips.empty());
    EXPECT_TRUE(file.warnings.empty());
}

TEST_F(PipelineCompilerTest, AFileEveryStepPassesByIsSkippedWithItsFirstState) {
    const ActionInstance r = resize(), c = convert();
    const InputFile document = input(folder, "doc.pdf", FileKind::pdf());
    const ExecutionPlan plan = compiler.compile({document}, Pipeline{{r, c}});
    const PlannedFile& file = plan.files.at(0);
    EXPECT_EQ(file.status, PlannedRowStatus::skipped());
    // Skips follow pipeline order and carry the step's title and reason. Their kind says that the
    // file type doesn't suit the step, as opposed to a problem with the step's settings.
    EXPECT_EQ(file.skips, (std::vector<ActionSkip>{
                              {r.id, "Resize Image", "Resize doesn't support this file type.",
                               ActionSkip::Kind::unsupportedInput},
                              {c.id, "Convert Image", "Convert doesn't support this file type.",
                               ActionSkip::Kind::unsupportedInput},
                          }));
    EXPECT_EQ(file.finalState, VirtualFileState::initFromInputFile(document));
    EXPECT_FALSE(file.resolvedFileName || file.destinationFolder);
    EXPECT_EQ(plan.skippedFileCount(), 1);
    EXPECT_EQ(plan.outputFileCount(), 0);
}

TEST_F(PipelineCompilerTest, RowStatusFollowsSkipsWarningsAndUncompiledSteps) {
    // A width of zero can't be applied, so this resize is skipped with a problem while the
    // conversion after it still runs.
    ResizeParameters zeroWidth;
    zeroWidth.mode = ResizeMode::width;
    zeroWidth.width = 0;
    // JPEG can't store transparency, so converting this file must add a warning of its own.
    InputFile transparent = input(folder, "t.png");
    transparent.facts.hasAlpha = true;
    const struct {
        const char* name;
        std::vector<ActionInstance> actions;
        InputFile file;
        PlannedRowStatus status;
        int warnings;
    } cases[] = {
        {"a step passes by with a problem",
         {resize(zeroWidth), convert()},
         input(folder, "a.png"),
         PlannedRowStatus::partial(),
         0},
        {"unknown kind",
         {step(unknownID, "{}"), convert()},
         input(folder, "b.png"),
         PlannedRowStatus::warning(),
         0},
        {"unreadable settings",
         {step(resizeID, "not json"), convert()},
         input(folder, "c.png"),
         PlannedRowStatus::warning(),
         0},
        {"applier warning", {convert(OutputImageFormat::jpeg)}, transparent, PlannedRowStatus::warning(), 1},
        {"still probing",
         {step(unknownID, "{}"), convert()},
         input(folder, "d.png", FileKind::image(ImageFormat::png), FileStatus::probing()),
         PlannedRowStatus::loading(),
         0},
    };
    // A status of warning doesn't need an entry in the warnings list: an unknown or unreadable
    // step causes it with a count of zero. Loading outranks that, as the probing file with an
    // unknown step shows. Every case still gets an output name, because the conversion applies.
    for (const auto& c : cases) {
        const PlannedFile file = compiler.compile({c.file}, Pipeline{c.actions}).files.at(0);
        EXPECT_EQ(file.status, c.status) << c.name;
        EXPECT_EQ(file.warnings.size(), std::size_t(c.warnings)) << c.name;
        EXPECT_TRUE(file.resolvedFileName) << c.name;
    }
}

TEST_F(PipelineCompilerTest, StepsThatCannotBeCompiledAreReportedAsProblems) {
    // Empty settings can't be decoded, so a known step kind fails here for another reason than the
    // unknown one.
    const ActionInstance unknown = step(unknownID, "{}"), unreadable = step(resizeID, {});
    const PlannedFile file =
        compiler.compile({input(folder, "a.png")}, Pipeline{{unknown, unreadable, convert()}}).files.at(0);
    // An unknown step has no title to show, so its raw kind stands in; the unreadable resize keeps
    // its normal title. Both are reported although the later conversion succeeds.
    EXPECT_EQ(file.skips,
              (std::vector<ActionSkip>{
                  {unknown.id, unknownID, "Unknown step. It may come from a newer version of Quorvelle.",
                   ActionSkip::Kind::problem},
                  {unreadable.id, "Resize Image", "This step's settings couldn't be read.",
                   ActionSkip::Kind::problem},
              }));
    // Without a step that applies, the file is skipped, not warned about.
    const PlannedFile alone = compiler.compile({input(folder, "b.png")}, Pipeline{{unknown}}).files.at(0);
    EXPECT_EQ(alone.status, PlannedRowStatus::skipped());
}

TEST_F(PipelineCompilerTest, NamesCollidingWithinTheBatchAndOnDiskGetTheNextFreeNumber) {
    touch(output / "photo.webp");
    const std::vector<InputFile> files{input(folder, "photo.png"),
                                       input(folder, "photo.jpg", FileKind::image(ImageFormat::jpeg)),
                                       input(folder, "photo.tiff", FileKind::image(ImageFormat::tiff))};
    const ExecutionPlan plan = compiler.compile(files, Pipeline{{convert()}});
    // photo.webp is on disk, so the first file takes photo-2.webp. That name is then claimed
    // within the plan, which sends the second to photo-3.webp and the third to photo-4.webp.
    // Nothing is written between them.
    EXPECT_EQ(names(plan), (std::vector<QString>{"photo-2.webp", "photo-3.webp", "photo-4.webp"}));
    for (const PlannedFile& file : plan.files) {
        SCOPED_TRACE(file.input.displayName.toStdString());
        EXPECT_EQ(file.status, PlannedRowStatus::conflict());
        EXPECT_TRUE(file.collisionAdjusted);
        EXPECT_EQ(warningTexts(file), QStringList{collision("photo.webp", *file.resolvedFileName)});
    }
    EXPECT_EQ(plan.warningFileCount(), 3);
}

TEST_F(PipelineCompilerTest, ClaimsIgnoreCaseAndCompositionButNotFolders) {
    const fs::path other = test::makeTempFolder();
    // The same visible name in two forms: é as one code point, and e followed by the combining
    // accent U+0301. They differ as strings, so a plain comparison would miss the clash.
    const QString composed = QStringLiteral("caf\u00e9.png"), decomposed = QStringLiteral("cafe\u0301.png");
    const std::vector<InputFile> files{input(folder, "Photo.webp", FileKind::image(ImageFormat::webp)),
                                       input(folder, "photo.WEBP", FileKind::image(ImageFormat::webp)),
                                       input(other, "photo.WEBP", FileKind::image(ImageFormat::webp)),
                                       input(folder, composed), input(folder, decomposed)};
    const ExecutionPlan plan = compiler.compile(files, Pipeline{{resize()}});
    // The comparison ignores case and composition, but each file keeps its own spelling:
    // photo.WEBP becomes photo-2.WEBP, and the decomposed name stays decomposed before its "-2".
    // The same name in another folder is free.
    EXPECT_EQ(names(plan), (std::vector<QString>{"Photo.webp", "photo-2.WEBP", "photo.WEBP", composed,
                                                 QStringLiteral("cafe\u0301-2.png")}));
    EXPECT_EQ(plan.files[2].destinationFolder, other / "Quorvelle Output");
}

// A plan of a large folder holds no copy of a path per file: each file's source path is the queued
// file's own, and the files of one folder share one output folder.
TEST_F(PipelineCompilerTest, PlannedFilesShareTheQueuedSourcePathsAndOneOutputFolderPerFolder) {
    const fs::path other = test::makeTempFolder();
    const std::vector<InputFile> files{input(folder, "a.png"), input(folder, "b.png"), input(other, "c.png")};
    const ExecutionPlan plan = compiler.compile(files, Pipeline{{resize()}});
    ASSERT_EQ(plan.files.size(), 3);
    // Addresses are compared, not texts: equal paths held in separate copies would fail here.
    for (std::size_t index = 0; index < files.size(); ++index)
        EXPECT_EQ(&plan.files[index].input.sourceURL.path(), &files[index].sourceURL.path());
    EXPECT_EQ(&plan.files[0].destinationFolder->path(), &plan.files[1].destinationFolder->path());
    EXPECT_EQ(plan.files[2].destinationFolder, other / "Quorvelle Output");
}

// One folder reached through "." or through a linked folder is still one folder: the second output
// is numbered in the preview instead of failing at the move.
TEST_F(PipelineCompilerTest, FoldersAreComparedWhereTheyReallyAre) {
    fs::create_directories(folder / "dup");
    fs::create_directory_symlink(folder / "dup", folder / "alias");
    // All four sources lie in the same real folder, so they compete for a.webp. Their output
    // folder doesn't exist yet, so the comparison has to work on a path whose last part is
    // missing.
    const std::vector<InputFile> files{
        input(folder / "dup", "a.png"),
        input(folder / "." / "dup", "a.jpg", FileKind::image(ImageFormat::jpeg)),
        input(folder / "alias", "a.gif", FileKind::image(ImageFormat::gif)),
        input(folder / "alias" / ".." / "dup", "a.tiff", FileKind::image(ImageFormat::tiff))};
    const ExecutionPlan plan = compiler.compile(files, Pipeline{{convert()}});
    EXPECT_EQ(names(plan), (std::vector<QString>{"a.webp", "a-2.webp", "a-3.webp", "a-4.webp"}));
    EXPECT_EQ(plan.files[0].status, PlannedRowStatus::ready());
    for (std::size_t i = 1; i < plan.files.size(); ++i)
        EXPECT_EQ(plan.files[i].status, PlannedRowStatus::conflict()) << i;
    // The folder is kept as the source's path spells it.
    EXPECT_EQ(plan.files[2].destinationFolder, folder / "alias" / "Quorvelle Output");
}

// A name longer than a file system takes keeps its extension and collision number; the stem is cut
// at the end of a whole character, and the row says so.
TEST_F(PipelineCompilerTest, OutputNamesStayWithinWhatAFileSystemTakes) {
    const auto prepended = [](const QString& text) {
        RenameParameters parameters;
        parameters.operation = RenameOperation::prepend;
        parameters.prependText = text;
        return rename(parameters);
    };
    struct Case {
        const char* name;
        QString prefix;
        QString expected; // for photo.png converted to WebP; 250 bytes are left for the stem
        bool shortened = true;
    };
    // Each expected stem follows from whole characters within 250 UTF-8 bytes. The two kinds of
    // three-byte character fit 83 times (249 bytes), since 84 would need 252. Four-byte characters
    // fit 62 times (248), since 63 would also need 252. In the last case 245 bytes plus the five
    // of "photo" make exactly 250, so nothing is cut.
    const std::vector<Case> cases = {
        {"ASCII", QString(300, 'p'), QString(250, 'p') + ".webp"},
        {"three-byte characters", QString("\u65e5").repeated(100), QString("\u65e5").repeated(83) + ".webp"},
        {"characters of two code points", QString("e\u0301").repeated(150),
         QString("e\u0301").repeated(83) + ".webp"},
        {"surrogate pairs", QString("\U0001F600").repeated(70), QString("\U0001F600").repeated(62) + ".webp"},
        {"fits exactly", QString(245, 'p'), QString(245, 'p') + "photo.webp", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, because the outputs are really created at the end and could
        // otherwise collide with those of a later case.
        const fs::path here = test::makeTempFolder();
        const ExecutionPlan plan = compiler.compile({input(here, "photo.png"), input(here, "photo.png")},
                                                    Pipeline{{prepended(c.prefix), convert()}});
        ASSERT_EQ(plan.files.size(), 2u);
        const PlannedFile& first = plan.files[0];
        const PlannedFile& second = plan.files[1];
        EXPECT_EQ(first.resolvedFileName, c.expected);
        EXPECT_EQ(
            warningTexts(first),
            c.shortened
                ? QStringList{QString("“%1” is longer than a file name can be. It will be saved as “%2”.")
                                  .arg(first.finalState->fileName(), c.expected)}
                : QStringList());
        EXPECT_EQ(first.status, c.shortened ? PlannedRowStatus::warning() : PlannedRowStatus::ready());

        // The second file keeps "-2" and the extension; the stem gives way for them.
        ASSERT_TRUE(second.resolvedFileName);
        const QString numbered = *second.resolvedFileName;
        EXPECT_TRUE(numbered.endsWith("-2.webp")) << numbered.toStdString();
        EXPECT_LE(numbered.toUtf8().size(), 255);
        // "-2.webp" has seven characters. What remains must be a beginning of the first file's
        // name, which shows that the stem was shortened from its end and not altered.
        EXPECT_TRUE(c.expected.startsWith(numbered.chopped(7)));
        EXPECT_EQ(second.status, PlannedRowStatus::conflict());
        EXPECT_TRUE(warningTexts(second).contains(collision(c.expected, numbered)));

        // The file system takes both names.
        for (const PlannedFile& file : plan.files) {
            // Creating the files tests the limit against a real file system instead of trusting
            // the byte count alone.
            const fs::path path = *file.destinationPath();
            fs::create_directories(path.parent_path());
            std::ofstream created(path);
            EXPECT_TRUE(created.good()) << file.resolvedFileName->toStdString();
        }
    }
}

TEST_F(PipelineCompilerTest, NumberedNamesFollowTheRuleWhateverClaimedThemFirst) {
    touch(output / "a-5.webp");
    // "a-3" claims a-3.webp naturally in the middle of the "a" series; "A" shares the claimed names but
    // not the file on disk, whose name differs in case.
    const std::vector<InputFile> files{
        input(folder, "a.png"),   input(folder, "a.jpg", FileKind::image(ImageFormat::jpeg)),
        input(folder, "a-3.png"), input(folder, "a.tiff", FileKind::image(ImageFormat::tiff)),
        input(folder, "A.png"),   input(folder, "a.gif", FileKind::image(ImageFormat::gif))};
    // After a.webp and a-2.webp, the third file takes a-3.webp as its natural name, so a.tiff
    // moves on to a-4.webp. A.png finds 1 to 4 claimed when case is ignored and takes A-5.webp, as
    // a-5.webp on disk is a different name. That number is then taken for a.gif, which gets
    // a-6.webp.
    EXPECT_EQ(names(compiler.compile(files, Pipeline{{convert()}})),
              (std::vector<QString>{"a.webp", "a-2.webp", "a-3.webp", "a-4.webp", "A-5.webp", "a-6.webp"}));
}

TEST_F(PipelineCompilerTest, NamesWithoutExtensionGetNoDot) {
    touch(output / "notes");
    // The number goes at the end of the whole name, and no dot is added where there was no
    // extension.
    const PlannedFile file = compiler.compile({input(folder, "notes")}, Pipeline{{resize()}}).files.at(0);
    EXPECT_EQ(file.resolvedFileName, "notes-2");
    EXPECT_EQ(warningTexts(file), QStringList{collision("notes", "notes-2")});
}

TEST_F(PipelineCompilerTest, AnythingAtACandidatePathTakesTheName) {
    // A folder takes a name just as a file does. So does the dangling link below, although
    // following it would find nothing.
    fs::create_directories(output / "b.webp");
    fs::create_directories(output);
    fs::create_symlink(folder / "gone.webp", output / "a.webp"); // dangling
    const ExecutionPlan plan = compiler.compile(
        {input(folder, "a.png"), input(folder, "b.png"), input(folder, "c.png")}, Pipeline{{convert()}});
    EXPECT_EQ(names(plan), (std::vector<QString>{"a-2.webp", "b-2.webp", "c.webp"}));
}

TEST_F(PipelineCompilerTest, AFolderWithManyOutputsIsReadOnceWithTheSameAnswers) {
    // Past the first questions about a folder its listing answers; it must count what lstat counts.
    fs::create_directories(output / "f90.webp");
    touch(output / "f70.webp");
    fs::create_symlink(folder / "gone", output / "f80.webp");
    std::vector<InputFile> files;
    std::vector<QString> expected;
    // The taken names are spread late in the run: f70 is a file, f80 a dangling link and f90 a
    // folder. Each affects only its own output, so f70.png becomes f70-2.webp while f71.png keeps
    // f71.webp.
    for (int i = 0; i < 100; ++i) {
        files.push_back(input(folder, QStringLiteral("f%1.png").arg(i)));
        expected.push_back(QString(i == 70 || i == 80 || i == 90 ? "f%1-2.webp" : "f%1.webp").arg(i));
    }
    EXPECT_EQ(names(compiler.compile(files, Pipeline{{convert()}})), expected);
}

TEST_F(PipelineCompilerTest, TheDiskIsAskedOncePerCandidate) {
    std::vector<fs::path> asked;
    // Replaces the disk check with one that records each path asked about. It reports only the
    // output folder and photo.webp as existing, so nothing has to be created. It holds a reference
    // to the list, which must outlive the compiler.
    const PipelineCompiler counting(OutputPolicy{}, [&](const fs::path& path) {
        asked.push_back(path);
        return path == output || path == output / "photo.webp";
    });
    const ExecutionPlan plan = counting.compile({input(folder, "photo.png"), input(folder, "photo.jpg"),
                                                 input(folder, "photo.tiff"), input(folder, "other.png")},
                                                Pipeline{{convert()}});
    EXPECT_EQ(names(plan),
              (std::vector<QString>{"photo-2.webp", "photo-3.webp", "photo-4.webp", "other.webp"}));
    // The output folder is asked about first. The first photo then asks about photo.webp and
    // photo-2.webp; the second already knows both are taken and asks only about photo-3.webp, and
    // the third only about photo-4.webp. A repeated question would show up as an extra entry.
    EXPECT_EQ(asked, (std::vector<fs::path>{output, output / "photo.webp", output / "photo-2.webp",
                                            output / "photo-3.webp", output / "photo-4.webp",
                                            output / "other.webp"}));
}

TEST_F(PipelineCompilerTest, AProbingFileStillClaimsItsName) {
    touch(output / "photo.webp");
    const ExecutionPlan plan = compiler.compile(
        {input(folder, "photo.png", FileKind::image(ImageFormat::png), FileStatus::probing()),
         input(folder, "photo.jpg")},
        Pipeline{{convert()}});
    // The row reads as loading rather than conflict, but the collision is already settled and its
    // warning present. The second file therefore gets photo-3.webp and needn't be renamed once the
    // probe ends.
    EXPECT_EQ(plan.files[0].status, PlannedRowStatus::loading());
    EXPECT_TRUE(plan.files[0].collisionAdjusted);
    EXPECT_EQ(warningTexts(plan.files[0]), QStringList{collision("photo.webp", "photo-2.webp")});
    EXPECT_EQ(names(plan), (std::vector<QString>{"photo-2.webp", "photo-3.webp"}));
}

TEST_F(PipelineCompilerTest, AFileWithEveryNumberedNameTakenGetsNoOutput) {
    touch(output / "photo.webp");
    // Fills every number from 2 to 9999, the last one tried, so with photo.webp itself no
    // candidate is left. Each unnamed stream creates an empty file and closes it at once.
    for (int number = 2; number <= 9999; ++number)
        std::ofstream(output / ("photo-" + std::to_string(number) + ".webp"));
    const ExecutionPlan webp = compiler.compile(
        {input(folder, "photo.png"), input(folder, "photo.jpg", FileKind::image(ImageFormat::jpeg)),
         input(folder, "other.png")},
        Pipeline{{convert()}});
    const PlannedFile& full = webp.files.at(0);
    EXPECT_FALSE(full.resolvedFileName);
    EXPECT_FALSE(full.destinationFolder);
    EXPECT_FALSE(full.collisionAdjusted);
    EXPECT_EQ(full.status, PlannedRowStatus::warning());
    EXPECT_EQ(warningTexts(full),
              QStringList{"“photo.webp” can't be saved: it and every numbered name up to "
                          "“photo-9999.webp” are taken by other outputs or existing files, so "
                          "this file won't be processed."});
    EXPECT_FALSE(full.steps.empty());                // the plan still says what the steps would do
    EXPECT_FALSE(webp.files.at(1).resolvedFileName); // nothing was claimed for the first
    // Running out of names stops only the files that share that stem; the rest of the batch is
    // still named.
    EXPECT_EQ(webp.files.at(2).resolvedFileName, "other.webp");
    EXPECT_EQ(webp.outputFileCount(), 1);
    EXPECT_EQ(webp.warningFileCount(), 2);
}

TEST_F(PipelineCompilerTest, PlanQueriesCountOnlyFilesWithAnOutput) {
    InputFile jxl = input(folder, "x.jxl", FileKind::image(ImageFormat::jxl));
    const ExecutionPlan toJPEG = compiler.compile({jxl, input(folder, "d.pdf", FileKind::pdf())},
                                                  Pipeline{{convert(OutputImageFormat::jpeg)}});
    // The set covers reading as well as writing: a JPEG XL source adds its own tool to the two
    // used for JPEG output. The PDF is skipped and adds nothing.
    EXPECT_EQ(toJPEG.requiredTools(),
              (std::set<ToolID>{ToolID::jpegXL, ToolID::imageMagick, ToolID::mozJPEG}));
    EXPECT_EQ(toJPEG.imageMagickOutputFormats(), std::set<ImageFormat>{ImageFormat::jpeg});

    const ExecutionPlan toJXL =
        compiler.compile({input(folder, "p.png")}, Pipeline{{convert(OutputImageFormat::jxl)}});
    EXPECT_EQ(toJXL.requiredTools(), (std::set<ToolID>{ToolID::imageMagick, ToolID::jpegXL}));
    // ImageMagick is among the tools here, yet JPEG XL isn't listed as a format it has to write.
    EXPECT_TRUE(toJXL.imageMagickOutputFormats().empty());

    const ExecutionPlan nothing =
        compiler.compile({input(folder, "d.pdf", FileKind::pdf())}, Pipeline{{convert()}});
    EXPECT_TRUE(nothing.requiredTools().empty());
    EXPECT_TRUE(nothing.imageMagickOutputFormats().empty());
    // A skipped file has no output, so it isn't counted as unchanged either.
    EXPECT_EQ(nothing.unchangedOutputCount(), 0);
}

TEST_F(PipelineCompilerTest, ARequestedStopGivesNoPlan) {
    std::stop_source stop;
    stop.request_stop();
    // With a stop token the result can be empty, so a caller must test it before using the plan.
    // The stop is requested before the call, which makes the outcome independent of timing. The
    // second call passes a token that never receives a request and must give a plan.
    EXPECT_FALSE(compiler.compile({input(folder, "a.png")}, Pipeline{{convert()}}, stop.get_token()));
    EXPECT_TRUE(
        compiler.compile({input(folder, "a.png")}, Pipeline{{convert()}}, std::stop_source{}.get_token()));
}

TEST(PipelineCompilerDefaultFileExists, SeesEveryKindOfItemWithoutFollowingLinks) {
    const fs::path folder = test::makeTempFolder();
    touch(folder / "file");
    fs::create_directory(folder / "folder");
    fs::create_symlink(folder / "missing", folder / "dangling");
    fs::create_symlink(folder / "file", folder / "link");
    // The dangling link is the telling case: a check that follows links would report it as
    // missing, and an output could then be planned onto a name already in use.
    for (const char* name : {"file", "folder", "dangling", "link"})
        EXPECT_TRUE(PipelineCompiler::defaultFileExists(folder / name)) << name;
    EXPECT_FALSE(PipelineCompiler::defaultFileExists(folder / "missing"));
    // A missing parent folder must give a plain false as well, not an exception.
    EXPECT_FALSE(PipelineCompiler::defaultFileExists(folder / "missing" / "below"));
}

} // namespace
} // namespace quorvelle
