/*
 * Checks the trial of one planned file: whether it can be offered, the sentences shown about it,
 * and the run itself. Availability and texts are tables of plain values. The run tests hand
 * TrialRun::run an engine whose processFile is a lambda, which lets them see the plan it receives
 * and choose how it ends; the last test sends a real image through the real processFile and
 * ImageMagick. Output belongs in a folder of the trial's own below the work folder, and a
 * cancelled trial must leave the work folder empty.
 */
#include "execution/engine/TrialRun.h"

#include "core/plan/PlannedFile.h"
#include "execution/engine/PerFileRun.h"
#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;

TEST(TrialRun, UnavailableMessages) {
    // Through Homebrew a run installs what is missing; from the system the user gets it.
    const struct {
        // The flag picks the second sentence for missing tools: what a run will do, or where the
        // user finds help. The number of tools picks the grammar: one takes "isn't" and "it", two
        // are joined by "and", three get commas with one before "and".
        TrialRun::Unavailable unavailable;
        bool runInstallsTools;
        QString expected;
    } cases[] = {
        {TrialRun::NoOutput{"Resize Image skips this file."}, true, "Resize Image skips this file."},
        {TrialRun::NeedsTools{{ToolID::mozJPEG}}, true, "MozJPEG isn't installed yet. Run installs it."},
        {TrialRun::NeedsTools{{ToolID::imageMagick, ToolID::mozJPEG}}, true,
         "ImageMagick and MozJPEG aren't installed yet. Run installs them."},
        {TrialRun::NeedsTools{{ToolID::exifTool, ToolID::imageMagick, ToolID::oxiPng}}, true,
         "ExifTool, ImageMagick, and oxipng aren't installed yet. Run installs them."},
        {TrialRun::NeedsTools{{ToolID::mozJPEG}}, false,
         "MozJPEG isn't installed. Tool Setup shows how to get it."},
        {TrialRun::NeedsTools{{ToolID::imageMagick, ToolID::mozJPEG}}, false,
         "ImageMagick and MozJPEG aren't installed. Tool Setup shows how to get them."},
        {TrialRun::NotAnImage{}, false, "The preview shows images for now."},
        {TrialRun::Unchanged{}, true, "No step changes this file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(TrialRun::message(c.unavailable, c.runInstallsTools), c.expected);
    }
}

TEST(TrialRun, SizeChangeText) {
    // The percentage is the change relative to the source, cut down to a whole number: 1000 to
    // 3999 is 299.9%, shown as 299%. A change that would be cut to zero, such as 5 in 1000, reads
    // "under 1%", so it is not mistaken for the same size. A source of zero or less has no
    // meaningful ratio and gives no text.
    const struct {
        std::int64_t source;
        std::int64_t result;
        std::optional<QString> expected;
    } cases[] = {
        {0, 100, std::nullopt},          {-5, 100, std::nullopt},    {1000, 1000, "Same size"},
        {1000, 1005, "under 1% larger"}, {1000, 1500, "50% larger"}, {1000, 3999, "299% larger"},
        {1000, 999, "under 1% smaller"}, {1000, 400, "60% smaller"}, {1000, 0, "100% smaller"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrialRun::sizeChangeText(c.source, c.result), c.expected) << c.source << " → " << c.result;
}

TEST(TrialRun, Unavailability) {
    // A complete plan from PNG to JPEG that each case spoils in one respect. Its convert step
    // needs ImageMagick and its encode step MozJPEG, which is why the missing-tool cases name
    // those two.
    const auto image = [] {
        PlannedFile file;
        file.input.fileKind = FileKind::image(ImageFormat::png);
        file.input.displayName = "photo.png";
        VirtualFileState final;
        final.format = ImageFormat::jpeg;
        file.finalState = final;
        file.resolvedFileName = "photo.jpg";
        file.destinationFolder = "/out";
        ConvertParameters jpeg;
        jpeg.format = OutputImageFormat::jpeg;
        file.steps = {ExecutionStep::convert(jpeg), ExecutionStep::encodeJPEG(jpeg)};
        return file;
    };
    const std::set<ToolID> allTools(allToolIDs.begin(), allToolIDs.end());
    const struct {
        const char* label;
        PlannedFile file;
        std::set<ToolID> ready;
        std::optional<TrialRun::Unavailable> expected;
    } cases[] = {
        {"available", image(), allTools, std::nullopt},
        {"one tool missing", image(), {ToolID::imageMagick}, TrialRun::NeedsTools{{ToolID::mozJPEG}}},
        {"tools missing in raw-value order",
         image(),
         {ToolID::ffmpeg},
         TrialRun::NeedsTools{{ToolID::imageMagick, ToolID::mozJPEG}}},
        {"not an image",
         [&] {
             PlannedFile file = image();
             // The planned result is still a JPEG, so the input's kind alone is enough to refuse
             // the preview.
             file.input.fileKind = FileKind::pdf();
             return file;
         }(),
         allTools, TrialRun::NotAnImage{}},
        {"no output, explained",
         [&] {
             PlannedFile file = image();
             file.resolvedFileName.reset();
             file.destinationFolder.reset();
             // When an action was skipped, its own sentence becomes the reason shown.
             file.skips = {{QUuid::createUuid(), "Convert Video", "Convert Video works on video files.",
                            ActionSkip::Kind::unsupportedInput}};
             return file;
         }(),
         allTools, TrialRun::NoOutput{"Convert Video works on video files."}},
        {"no output, unexplained",
         [&] {
             PlannedFile file = image();
             // A missing file name alone means no output, even with a destination folder set.
             // Without a skip to quote, a general sentence is used.
             file.resolvedFileName.reset();
             return file;
         }(),
         allTools, TrialRun::NoOutput{"No step runs on this file."}},
        {"result is no image",
         [&] {
             PlannedFile file = image();
             // The input is an image here, but the planned result has no image format, so there is
             // nothing to show.
             file.finalState->format.reset();
             return file;
         }(),
         allTools, TrialRun::NotAnImage{}},
        {"only renamed",
         [&] {
             PlannedFile file = image();
             // No tool is ready in this case, yet the answer is Unchanged: a plan without steps
             // needs none.
             file.steps.clear();
             return file;
         }(),
         {},
         TrialRun::Unchanged{}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrialRun::unavailability(c.file, c.ready), c.expected) << c.label;
}

// The engine with a stand-in per-file run (the real one is not part of this layer's tests yet).
ExecutionEngine engineWith(ExecutionEngine::FileProcessor processFile) {
    ExecutionEngine engine;
    engine.concurrency = 1;
    engine.processFile = std::move(processFile);
    return engine;
}

// The plan has no steps and no final state. TrialRun::run still processes it, since refusing
// unchanged files is left to unavailability().
PlannedFile imagePlan(const fs::path& realOutputFolder) {
    PlannedFile file;
    file.input.id = QUuid::createUuid();
    file.input.displayName = "photo.png";
    file.input.fileKind = FileKind::image(ImageFormat::png);
    file.resolvedFileName = "photo.webp";
    file.destinationFolder = realOutputFolder;
    return file;
}

// Compares the paths as text, without touching the disk, so links are not resolved and both paths
// must be spelled alike. For folder /a/b, /a/b/c gives "c" and is inside, while /a/x gives "../x"
// and is not. The folder itself gives "." and counts as inside; an empty result means that no
// relative path exists.
bool isInside(const fs::path& path, const fs::path& folder) {
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

TEST(TrialRun, RunsTheFileIntoItsOwnFolder) {
    const fs::path workFolder = test::makeTempFolder();
    const fs::path realOutput = test::makeTempFolder() / "Quorvelle Output";
    fs::path seenDestination;
    const ExecutionEngine engine =
        engineWith([&](const PlannedFile& file, ExecutionEngine::FileStats&,
                       const ExecutionEventHandler& handler, const ExecutionEngine&, std::stop_token) {
            // The trial's caller passes no event handler, yet processFile must receive one that
            // can be called.
            handler(ExecutionEvent::fileStateChanged(file.input.id, RunFileState::running()));
            seenDestination = *file.destinationFolder;
            const fs::path output = *file.destinationPath();
            QFile result(test::toQString(output));
            // QFile creates no folders, so this open succeeds only if the trial made its folder
            // before calling processFile.
            EXPECT_TRUE(result.open(QIODevice::WriteOnly));
            result.write("12345");
            return RunFileState::completed(5, test::toQString(output));
        });

    const PlannedFile file = imagePlan(realOutput);
    const TrialRun::Outcome outcome = TrialRun::run(file, workFolder, engine, std::stop_token());
    const auto* result = std::get_if<TrialRun::Result>(&outcome);
    // The pointer is null when the outcome is Failed or Cancelled, so the test has to stop here
    // before reading through it.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->byteCount, 5);
    EXPECT_TRUE(isInside(fs::path(result->outputURL.toStdString()), workFolder));
    EXPECT_EQ(fs::path(result->outputURL.toStdString()).filename(), "photo.webp");
    // The plan's folder was replaced by a direct child of the work folder, while the planned file
    // name was kept.
    EXPECT_EQ(seenDestination.parent_path(), workFolder);
    EXPECT_FALSE(fs::exists(realOutput)) << "the file's real output folder is never touched";
}

TEST(TrialRun, ReportsTheRunsFailureSentence) {
    const ExecutionEngine engine =
        engineWith([](const PlannedFile&, ExecutionEngine::FileStats&, const ExecutionEventHandler&,
                      const ExecutionEngine&, std::stop_token) {
            // Only the first text, the sentence for the user, reaches the outcome; the tool's own
            // output does not.
            return RunFileState::failed("This image is damaged or incomplete.", "magick: corrupt image");
        });
    EXPECT_EQ(TrialRun::run(imagePlan("/nonexistent/out"), test::makeTempFolder(), engine, std::stop_token()),
              TrialRun::Outcome(TrialRun::Failed{"This image is damaged or incomplete."}));
}

TEST(TrialRun, CancellationLeavesNoTrialOutputBehind) {
    const fs::path workFolder = test::makeTempFolder();
    bool ran = false;
    const ExecutionEngine never =
        engineWith([&](const PlannedFile&, ExecutionEngine::FileStats&, const ExecutionEventHandler&,
                       const ExecutionEngine&, std::stop_token) {
            ran = true;
            return RunFileState::cancelled();
        });
    std::stop_source stopped;
    // Stopped before the trial begins: processFile must not be called at all, and no empty trial
    // folder may stay behind.
    stopped.request_stop();
    EXPECT_EQ(TrialRun::run(imagePlan("/x"), workFolder, never, stopped.get_token()),
              TrialRun::Outcome(TrialRun::Cancelled{}));
    EXPECT_FALSE(ran);
    EXPECT_TRUE(fs::is_empty(workFolder));

    // Stopped while the file runs: whatever the run wrote goes with the trial's folder.
    std::stop_source stop;
    const ExecutionEngine slow =
        engineWith([&](const PlannedFile& file, ExecutionEngine::FileStats&, const ExecutionEventHandler&,
                       const ExecutionEngine&, std::stop_token token) {
            QFile partial(test::toQString(*file.destinationPath()));
            EXPECT_TRUE(partial.open(QIODevice::WriteOnly));
            partial.write("partial");
            // Closing writes the buffered bytes out, so a real partial file exists when the stop
            // comes.
            partial.close();
            stop.request_stop();
            // The token handed to processFile must be tied to the caller's stop source, or a
            // running file could not learn of the cancellation.
            EXPECT_TRUE(token.stop_requested());
            return RunFileState::cancelled();
        });
    EXPECT_EQ(TrialRun::run(imagePlan("/x"), workFolder, slow, stop.get_token()),
              TrialRun::Outcome(TrialRun::Cancelled{}));
    // is_empty throws for a missing path, so this also shows that the work folder itself survives
    // and only the trial's folder in it is gone.
    EXPECT_TRUE(fs::is_empty(workFolder));
}

TEST(TrialRun, ARealImageEndToEnd) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const fs::path sourceFolder = test::makeTempFolder();
    const fs::path source = test::makeImage(sourceFolder / "photo.png", 64, 48);
    // Lies beside the source and is never created here, so its absence at the end shows that the
    // trial wrote elsewhere.
    const fs::path realOutput = sourceFolder / "Quorvelle Output";

    ConvertParameters webp;
    webp.format = OutputImageFormat::webp;
    PlannedFile file;
    file.input = InputFile::initFromURL(source);
    VirtualFileState final;
    final.stem = "photo";
    final.fileExtension = "webp";
    final.format = ImageFormat::webp;
    final.pixelSize = PixelSize{64, 48};
    file.finalState = final;
    const QUuid step = QUuid::createUuid();
    file.appliedActionIDs = {step};
    file.steps = {ExecutionStep::convert(webp)};
    // The same id links the applied action to its group of steps, and the group repeats the flat
    // step list, so the two have to agree.
    file.stepGroups = {{step, file.steps}};
    file.resolvedFileName = "photo.webp";
    file.destinationFolder = realOutput;

    ExecutionEngine engine;
    engine.runner = std::make_shared<ProcessRunner>();
    engine.toolExecutables = {{ToolID::imageMagick, test::toolPath("magick")}};
    engine.processFile = processFile;

    // ImageMagick alone must be enough for this plan, as it is the only tool the engine has a path
    // for.
    ASSERT_EQ(TrialRun::unavailability(file, {ToolID::imageMagick}), std::nullopt);
    const fs::path workFolder = test::makeTempFolder();
    const TrialRun::Outcome outcome = TrialRun::run(file, workFolder, engine, std::stop_token());
    const auto* result = std::get_if<TrialRun::Result>(&outcome);
    // On failure the test prints the run's own message; an outcome that is neither a result nor a
    // failure can only be a cancellation.
    ASSERT_TRUE(result) << (std::holds_alternative<TrialRun::Failed>(outcome)
                                ? std::get<TrialRun::Failed>(outcome).message.toStdString()
                                : "cancelled");
    const fs::path output = result->outputURL.toStdString();
    EXPECT_TRUE(isInside(output, workFolder));
    ASSERT_TRUE(fs::is_regular_file(output));
    // The reported size must match the file on disk, not an estimate.
    EXPECT_EQ(result->byteCount, static_cast<std::int64_t>(fs::file_size(output)));
    QFile written(test::toQString(output));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A WebP file starts with "RIFF" and a four-byte size, followed by "WEBP" in bytes 8 to 11.
    // Reading 12 bytes and dropping 8 leaves that mark, which proves the format by content and not
    // by extension.
    EXPECT_EQ(written.read(12).mid(8), "WEBP");
    EXPECT_FALSE(fs::exists(realOutput));
    EXPECT_TRUE(fs::is_regular_file(source));
}

} // namespace
} // namespace quorvelle
