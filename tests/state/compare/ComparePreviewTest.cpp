/*
 * Runs the comparison of a source image with its trial result against real image tools, and checks
 * the phase, both images, their texts and the folders left on disk. The fixture gives a test its
 * own source and temporary folders, a runner that counts processes and a factory that counts
 * engines. A typical test probes a made image, compiles it with some steps into a planned file,
 * shows it, waits until the preview settles and then reads it. Showing returns before the trial is
 * done, so checks right after it see the state in between, and checks after the wait see the final
 * one.
 */
#include "state/compare/ComparePreview.h"

#include "StateTesting.h"
#include "WatchedRunner.h"
#include "core/plan/PipelineCompiler.h"
#include "core/steps/ConvertParameters.h"
#include "core/steps/RenameParameters.h"
#include "core/steps/ResizeParameters.h"
#include "core/text/ByteCountText.h"
#include "state/files/FileProbes.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace quorvelle::test {
namespace {

namespace fs = std::filesystem;
using Kind = ComparePreview::Phase::Kind;

// The parameters come as the optional that encoding gives back; value() throws if encoding failed,
// so a test cannot go on with an empty step. The id is new on each call, so two steps with equal
// parameters are still different steps.
ActionInstance step(const char* kind, const std::optional<QByteArray>& parameters) {
    return {QUuid::createUuid(), QStringLiteral("com.harvik.quorvelle.action.") + kind, true, 1,
            parameters.value()};
}

ActionInstance convertTo(OutputImageFormat format) {
    ConvertParameters parameters;
    parameters.format = format;
    return step("convert-image", parameters.encodedData());
}

// The side bounds both width and height and the proportions are kept: a 64×48 image within 40
// becomes 40×30.
ActionInstance fitWithin(std::int64_t side) {
    ResizeParameters parameters;
    parameters.width = side;
    parameters.height = side;
    return step("resize-image", parameters.encodedData());
}

// With the error code a folder that does not exist gives an empty list instead of an exception.
std::vector<fs::path> entries(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        found.push_back(entry.path());
    return found;
}

// Previews are locals of the test bodies, so they are gone before the folders, the runner and the
// factory they use.
class ComparePreviewTest : public ::testing::Test {
protected:
    fs::path folder = makeTempFolder();
    fs::path temporary = makeTempFolder();
    std::shared_ptr<WatchedRunner> runner = std::make_shared<WatchedRunner>();
    std::set<ToolID> readyTools;
    int enginesMade = 0;
    // Called by the preview when it needs an engine, so enginesMade tells how many trials were set
    // up. The engines share the one runner, which lets a test add up the processes of several
    // trials.
    ComparePreview::EngineFactory makeEngine = [this](const PlannedFile& file) {
        ++enginesMade;
        ExecutionEngine engine;
        engine.runner = runner;
        // The single file is wrapped in a plan of its own to learn which tools it needs; just
        // those get a path.
        for (const ToolID tool : ExecutionPlan{{file}}.requiredTools())
            engine.toolExecutables[tool] = toolPath(definition(tool).executableNames.first());
        return engine;
    };

    void SetUp() override {
        for (const char* tool : {"magick", "cjpeg", "oxipng", "exiftool"})
            QUORVELLE_REQUIRE_TOOL(tool);
        // Holds what is really found on this machine, so tools that the tests do not require may
        // be absent.
        for (const ToolDefinition& tool : toolDefinitions())
            if (!toolPath(tool.executableNames.first()).isEmpty())
                readyTools.insert(tool.id);
    }

    // Probes on the calling thread without a file queue and returns the file with the outcome
    // filled in, so a test can change or delete the source afterwards and still hold the earlier
    // facts.
    static InputFile probed(const fs::path& path) {
        InputFile file = InputFile::initFromURL(path);
        return withProbeOutcome(file, probeFile({file.id, file.sourceURL, file.fileKind}));
    }

    // One input compiles to one planned file; at() throws if the plan came out empty.
    static PlannedFile planned(const InputFile& file, std::vector<ActionInstance> steps) {
        return PipelineCompiler(OutputPolicy{}).compile({file}, Pipeline{std::move(steps)}).files.at(0);
    }

    // The usual request: the tools found here are ready, a run would install missing ones, and
    // nothing holds the preview back unless the test says so.
    void show(ComparePreview& preview, const std::optional<PlannedFile>& file,
              std::optional<ComparePreview::Hold> hold = std::nullopt) {
        preview.show(file, readyTools, hold, true, makeEngine);
    }

    // Both conditions are needed: while a result is being renewed the phase stays ready, and the
    // updating flag alone tells that work goes on. A failed ASSERT leaves this helper but not the
    // test, which is why callers check the phase themselves.
    static void waitUntilSettled(const ComparePreview& preview) {
        ASSERT_EVENTUALLY(!preview.isUpdating() && preview.phase().kind != Kind::working);
    }

    // The one work root in the temporary folder.
    fs::path workRoot() const {
        // Expects exactly one entry. With none, the empty path is returned so that the test
        // reports a failure instead of reading past the end.
        const std::vector<fs::path> roots = entries(temporary);
        EXPECT_EQ(roots.size(), 1u);
        return roots.empty() ? fs::path() : roots.front();
    }
};

TEST_F(ComparePreviewTest, StartsEmptyAndKeepsItsViewSettings) {
    ComparePreview preview;
    EXPECT_EQ(preview.phase(), ComparePreview::Phase::noSelection());
    EXPECT_EQ(preview.title(), "Preview");
    EXPECT_EQ(preview.split(), 0.5);
    EXPECT_EQ(preview.zoom(), CompareZoom::fit);
    EXPECT_EQ(preview.pan(), QSizeF(0, 0));
    EXPECT_TRUE(preview.original().isNull());
    EXPECT_TRUE(preview.originalSummary().isEmpty());

    QSignalSpy split(&preview, &ComparePreview::splitChanged);
    // The value it already has, so no signal.
    preview.setSplit(0.5);
    EXPECT_EQ(split.count(), 0);
    // NaN is not equal to anything, itself included, so a comparison with the old value finds a
    // change both times and the count goes from 0 to 2.
    preview.setSplit(std::nan(""));
    preview.setSplit(std::nan(""));
    EXPECT_EQ(split.count(), 2);

    // Nothing selected, asked twice: nothing changes and no folder is made.
    QSignalSpy phase(&preview, &ComparePreview::phaseChanged);
    show(preview, std::nullopt);
    show(preview, std::nullopt);
    EXPECT_EQ(phase.count(), 0);
    EXPECT_TRUE(entries(temporary).empty());

    // The stored names are matched exactly, capitals included; an unknown or empty name gives no
    // zoom rather than a default.
    const struct {
        const char* raw;
        std::optional<CompareZoom> zoom;
    } zooms[] = {{"fit", CompareZoom::fit},
                 {"actual", CompareZoom::actual},
                 {"double", CompareZoom::doubled},
                 {"Double", std::nullopt},
                 {"", std::nullopt}};
    for (const auto& row : zooms) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(compareZoomFromRaw(row.raw), row.zoom);
        // Names that are recognized must also come back unchanged when the zoom is written out.
        if (row.zoom) {
            EXPECT_EQ(toRaw(*row.zoom), row.raw);
        }
    }
}

TEST_F(ComparePreviewTest, DescribesTheSourceByItsKindSizeAndBytes) {
    InputFile photo;
    photo.displayName = "photo.jpg";
    photo.fileKind = FileKind::image(ImageFormat::jpeg);
    photo.facts.pixelSize = PixelSize{4000, 3000};
    // Sizes are told in decimal units: 2,500,000 bytes read as 2.5 MB.
    photo.byteCount = 2'500'000;
    // Without a probed size the text falls back to that of the decoded image, and without a byte
    // count that part is left out together with its separator.
    InputFile unsized = photo;
    unsized.facts.pixelSize.reset();
    unsized.byteCount.reset();
    const struct {
        const char* name;
        InputFile input;
        const char* summary;
        const char* spoken;
    } cases[] = {
        {"probed size", photo, "JPEG \u00B7 4000\u00D73000 \u00B7 2.5 MB", "JPEG, 4000 by 3000, 2.5 MB"},
        {"decoded size, no bytes", unsized, "JPEG \u00B7 40\u00D730", "JPEG, 40 by 30"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ComparePreview preview;
        QSignalSpy changed(&preview, &ComparePreview::originalChanged);
        // Much smaller than the probed 4000×3000 on purpose: the first case must show the probed
        // size, the second this one.
        QImage image(40, 30, QImage::Format_RGB888);
        image.fill(Qt::red);
        preview.applyOriginal(image, 1200, row.input);
        // The same image, cap and file again is no change, so one signal is expected for the two
        // calls.
        preview.applyOriginal(image, 1200, row.input);
        EXPECT_EQ(changed.count(), 1);
        EXPECT_EQ(preview.originalSummary(), QString::fromUtf8(row.summary));
        EXPECT_EQ(preview.originalSpoken(), QString::fromUtf8(row.spoken));
        // The cap is kept as it was asked for, not reduced to the size of the image.
        EXPECT_EQ(preview.originalCap(), 1200);
    }
}

TEST_F(ComparePreviewTest, ComparesASourceWithItsTrialResult) {
    const struct {
        const char* source;
        OutputImageFormat format;
        const char* label;
        const char* output;
    } cases[] = {
        {"photo.jpg", OutputImageFormat::png, "PNG", "photo.png"},
        {"photo.heic", OutputImageFormat::jpeg, "JPEG", "photo.jpg"},
        {"photo.avif", OutputImageFormat::png, "PNG", "photo.png"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.source);
        const InputFile input = probed(makeImage(folder / row.source, 64, 48));
        ASSERT_TRUE(input.status.is<FileStatus::Ready>());
        const PlannedFile file = planned(input, {convertTo(row.format)});
        {
            ComparePreview preview({}, temporary);
            show(preview, file);
            EXPECT_EQ(preview.title(), QString(row.source) + " \u2192 " + row.output);
            // Showing has to set the working phase before it returns, so a window does not present
            // the old state for a moment.
            EXPECT_EQ(preview.phase().kind, Kind::working);
            EXPECT_TRUE(preview.isUpdating());
            waitUntilSettled(preview);
            ASSERT_EQ(preview.phase(), ComparePreview::Phase::ready())
                << preview.phase().message.toStdString();
            EXPECT_EQ(preview.original().size(), QSize(64, 48));
            EXPECT_EQ(preview.result().size(), QSize(64, 48));
            // Only the beginning is compared, since the number of bytes depends on the encoder.
            EXPECT_TRUE(
                preview.originalSummary().startsWith(input.kindText() + " \u00B7 64\u00D748 \u00B7 "));
            EXPECT_TRUE(
                preview.resultSummary().startsWith(QString(row.label) + " \u00B7 64\u00D748 \u00B7 "));
            EXPECT_TRUE(preview.resultSpoken().startsWith(QString(row.label) + ", 64 by 48, "));
            EXPECT_FALSE(preview.comparison().isEmpty());

            // The result lies in a trial folder of the work root; the source is untouched.
            const fs::path root = workRoot();
            EXPECT_EQ(root.filename().string().rfind("Quorvelle-", 0), 0u);
            const std::vector<fs::path> trials = entries(root);
            ASSERT_EQ(trials.size(), 1u);
            EXPECT_TRUE(fs::exists(trials[0] / row.output));
            // Split at the separator, the summary has the kind at 0, the size at 1 and the bytes
            // at 2; the bytes must be those of the file in the trial folder.
            EXPECT_EQ(preview.resultSummary().section(" \u00B7 ", 2),
                      byteCountText(std::int64_t(fs::file_size(trials[0] / row.output))));
            // Strictly smaller: a result of the same size does not count as a saving.
            EXPECT_EQ(preview.isSmaller(),
                      fs::file_size(trials[0] / row.output) < fs::file_size(input.sourceURL));

            // Stopping lets go of both images and the work root before it returns, while the title
            // stays.
            preview.stop();
            EXPECT_EQ(preview.phase(), ComparePreview::Phase::noSelection());
            EXPECT_TRUE(preview.original().isNull());
            EXPECT_TRUE(preview.result().isNull());
            EXPECT_FALSE(preview.title().isEmpty()); // kept
            EXPECT_FALSE(fs::exists(root));
        }
    }
}

TEST_F(ComparePreviewTest, SaysWhyAFileCannotBeCompared) {
    const InputFile jpeg = probed(makeImage(folder / "a.jpg"));
    const InputFile pdf = probed(writeTextPDF(folder / "doc.pdf", {"page"}));
    // Gives the file a new name and leaves its pixels alone, so there is nothing to compare.
    RenameParameters rename;
    rename.operation = RenameOperation::prepend;
    rename.prependText = "new-";
    // Some rows meet two conditions and so fix which reason wins: a PDF during a run is told that
    // it is not an image, not that a run is in progress. The two rows with a missing tool differ
    // just in whether a run would install it, which changes the advice.
    const struct {
        const char* name;
        PlannedFile file;
        std::set<ToolID> ready;
        std::optional<ComparePreview::Hold> hold;
        bool runInstallsTools;
        const char* title;
        const char* message;
    } cases[] = {
        {"a PDF, even during a run", planned(pdf, {step("compress-pdf", QByteArray("{}"))}), readyTools,
         ComparePreview::Hold::running, true, "Not an Image", "The preview shows images for now."},
        {"only a rename", planned(jpeg, {step("rename", rename.encodedData())}), readyTools, std::nullopt,
         true, "Nothing Changes", "No step changes this file."},
        {"a tool missing",
         planned(jpeg, {convertTo(OutputImageFormat::png)}),
         {},
         std::nullopt,
         true,
         "Tool Not Installed",
         "ImageMagick isn't installed yet. Run installs it."},
        {"a tool missing from the system",
         planned(jpeg, {convertTo(OutputImageFormat::png)}),
         {},
         std::nullopt,
         false,
         "Tool Not Installed",
         "ImageMagick isn't installed. Tool Setup shows how to get it."},
        {"no step", planned(jpeg, {}), readyTools, std::nullopt, true, "Nothing to Compare",
         "No step runs on this file."},
        {"a run without a result", planned(jpeg, {convertTo(OutputImageFormat::png)}), readyTools,
         ComparePreview::Hold::running, true, "Run in Progress",
         "The preview comes back when the run finishes."},
        {"a tool change without a result", planned(jpeg, {convertTo(OutputImageFormat::png)}), readyTools,
         ComparePreview::Hold::changingTools, true, "Waiting for Homebrew",
         "The preview comes back when Homebrew finishes."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // New for each row: a hold makes the preview unavailable here because there is no earlier
        // result to go on showing.
        ComparePreview preview({}, temporary);
        preview.show(row.file, row.ready, row.hold, row.runInstallsTools, makeEngine);
        EXPECT_EQ(preview.phase(), ComparePreview::Phase::unavailable(row.title, row.message));
        EXPECT_FALSE(preview.isUpdating());
    }
    // The reasons are found before any work begins, so no engine is asked for and no work root is
    // made.
    EXPECT_EQ(enginesMade, 0);
    EXPECT_TRUE(entries(temporary).empty());
}

TEST_F(ComparePreviewTest, AValidResultOutlivesARunButNotAToolChange) {
    // One planned file serves all the calls below. Compiling it again with a new step would give
    // that step another id, and the calls would no longer be the same request.
    const PlannedFile file =
        planned(probed(makeImage(folder / "a.jpg")), {convertTo(OutputImageFormat::png)});
    ComparePreview preview({}, temporary);
    show(preview, file);
    waitUntilSettled(preview);
    ASSERT_EQ(preview.phase(), ComparePreview::Phase::ready());
    // What one trial costs in processes. Later counts are compared with this, so the test need not
    // know how many a conversion takes.
    const int processes = runner->started;

    // The result was made before the run and still fits the file, so it stays on show through the
    // hold and after it, with no second engine.
    show(preview, file, ComparePreview::Hold::running);
    EXPECT_EQ(preview.phase(), ComparePreview::Phase::ready());
    show(preview, file);
    EXPECT_EQ(preview.phase(), ComparePreview::Phase::ready());
    EXPECT_FALSE(preview.isUpdating());
    EXPECT_EQ(enginesMade, 1);

    // The result stays on show here too, but it no longer counts as current once the hold ends.
    show(preview, file, ComparePreview::Hold::changingTools);
    EXPECT_EQ(preview.phase(), ComparePreview::Phase::ready());
    show(preview, file); // the tools may have changed: made again, the old result shown meanwhile
    EXPECT_EQ(enginesMade, 2);
    EXPECT_TRUE(preview.isUpdating());
    EXPECT_EQ(preview.phase(), ComparePreview::Phase::ready());
    waitUntilSettled(preview);
    // One full trial more, not a part of one and not two.
    EXPECT_EQ(runner->started, 2 * processes);
    EXPECT_EQ(entries(workRoot()).size(), 1u); // only the newer trial folder is kept
}

TEST_F(ComparePreviewTest, QuickEditsOfOneFileMergeIntoOneTrial) {
    const InputFile input = probed(makeImage(folder / "a.png", 64, 48));
    StateTimings timings;
    timings.comparisonPause = std::chrono::milliseconds(1000); // long enough to look inside it
    ComparePreview preview(timings, temporary);
    // A first trial, so that the edits below have an old result to keep on show.
    show(preview, planned(input, {fitWithin(60)}));
    waitUntilSettled(preview);
    ASSERT_EQ(preview.phase(), ComparePreview::Phase::ready());
    const int processes = runner->started;
    const QImage first = preview.result();

    QSignalSpy originals(&preview, &ComparePreview::originalChanged);
    // Five requests within one pause. Each has a new step, and just the last, 40, may become a
    // trial.
    for (const std::int64_t side : {56, 52, 48, 44, 40})
        show(preview, planned(input, {fitWithin(side)}));
    EXPECT_TRUE(preview.isUpdating());
    EXPECT_EQ(preview.phase(), ComparePreview::Phase::ready());
    EXPECT_EQ(preview.result(), first); // the old result stays while the new one is made
    // A tenth of the pause, with the event loop running, so a trial that started too early would
    // show in the count.
    QTest::qWait(100);
    EXPECT_EQ(runner->started, processes); // still in the pause
    waitUntilSettled(preview);
    // One trial for the first request and one for the five edits together.
    EXPECT_EQ(runner->started, 2 * processes);
    // 64×48 within 40 is 40×30, so the trial used the last edit and not an earlier one.
    EXPECT_EQ(preview.result().size(), QSize(40, 30));
    EXPECT_EQ(originals.count(), 0); // the source at full size is reused
    EXPECT_EQ(entries(workRoot()).size(), 1u);
}

TEST_F(ComparePreviewTest, AnotherFileStartsAtOnceWithItsOwnImages) {
    const InputFile first = probed(makeImage(folder / "first.png", 64, 48));
    const InputFile second = probed(makeImage(folder / "second.png", 32, 32));
    ComparePreview preview({}, temporary);
    show(preview, planned(first, {convertTo(OutputImageFormat::jpeg)}));
    waitUntilSettled(preview);
    // The two view settings behave differently: the pan goes back to the middle for another file,
    // the zoom is kept.
    preview.setPan({12, 8});
    preview.setZoom(CompareZoom::actual);

    QSignalSpy results(&preview, &ComparePreview::resultChanged);
    show(preview, planned(second, {convertTo(OutputImageFormat::jpeg)}));
    // Both images are emptied before showing returns, so the first file's pictures do not appear
    // under the second one's title.
    EXPECT_TRUE(preview.original().isNull());
    EXPECT_TRUE(preview.result().isNull());
    EXPECT_EQ(preview.pan(), QSizeF(0, 0));
    EXPECT_EQ(preview.zoom(), CompareZoom::actual);
    EXPECT_EQ(preview.phase().kind, Kind::working);
    // Counts the emptying of the old result; the new one cannot have been delivered yet, since the
    // event loop has not run.
    EXPECT_EQ(results.count(), 1);
    // No pause for a new file: the source decode and the trial start now.
    ASSERT_EVENTUALLY(!preview.original().isNull());
    waitUntilSettled(preview);
    EXPECT_EQ(preview.result().size(), QSize(32, 32));
}

TEST_F(ComparePreviewTest, DecodesTheSourceOnlyAsLargeAsTheResultNeeds) {
    const InputFile large = probed(makeImage(folder / "large.png", 600, 450));
    ComparePreview preview({}, temporary);
    // The rows share one preview and depend on their order, as each starts with the source decoded
    // by the rows before it. The cap is twice the longer side of the result: 600×450 within 160
    // gives 160×120, so the cap is 320 and the source is decoded at 320×240. Within 400 the cap is
    // 800, more than the source has, so it comes at its full 600×450.
    const struct {
        std::int64_t side;
        bool decodesAgain;
        std::optional<int> cap;
        QSize original;
    } steps[] = {
        {160, true, 320, {320, 240}},  // twice the result's 160×120
        {80, false, 320, {320, 240}},  // a smaller cap reuses what is there
        {400, true, 800, {600, 450}},  // a larger one decodes again, here at full size
        {300, false, 800, {600, 450}}, // the full image is complete whatever the cap
    };
    for (const auto& row : steps) {
        SCOPED_TRACE(row.side);
        // A new spy in each round, so decodes of earlier rows are not counted.
        QSignalSpy originals(&preview, &ComparePreview::originalChanged);
        show(preview, planned(large, {fitWithin(row.side)}));
        waitUntilSettled(preview);
        ASSERT_EQ(preview.phase(), ComparePreview::Phase::ready());
        // Whether a decode took place is what matters here, not how often the signal came.
        EXPECT_EQ(originals.count() > 0, row.decodesAgain);
        EXPECT_EQ(preview.originalCap(), row.cap);
        EXPECT_EQ(preview.original().size(), row.original);
    }

    // A source smaller than its cap is complete and not decoded again.
    const InputFile small = probed(makeImage(folder / "small.png", 300, 200));
    // The result's longer side is 160 and the cap 320, which the 300×200 source does not reach, so
    // it is decoded whole.
    show(preview, planned(small, {fitWithin(160)}));
    waitUntilSettled(preview);
    EXPECT_EQ(preview.original().size(), QSize(300, 200));
    QSignalSpy originals(&preview, &ComparePreview::originalChanged);
    // Within 250 the cap would be 500, more than before, yet the picture already has all its
    // pixels and is used again.
    show(preview, planned(small, {fitWithin(250)}));
    waitUntilSettled(preview);
    EXPECT_EQ(originals.count(), 0);
}

TEST_F(ComparePreviewTest, ReportsWhatItCannotMakeOrShow) {
    // A temporary folder that cannot hold a work root; once it can, the next request goes ahead.
    const fs::path blocked = folder / "blocked";
    // An ordinary file where a folder is expected, so no work root can be made inside it.
    QFile file(toQString(blocked));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const InputFile input = probed(makeImage(folder / "a.jpg"));
    {
        ComparePreview preview({}, blocked);
        show(preview, planned(input, {convertTo(OutputImageFormat::png)}));
        // Checked without waiting: the failure is known before showing returns, since no trial can
        // begin.
        EXPECT_EQ(preview.phase(),
                  ComparePreview::Phase::failed("A temporary work folder couldn't be created."));
        // The same preview goes on, so a failed attempt to make the work root must not be
        // remembered.
        fs::remove(blocked);
        fs::create_directory(blocked);
        show(preview, planned(input, {convertTo(OutputImageFormat::webp)}));
        waitUntilSettled(preview);
        EXPECT_EQ(preview.phase(), ComparePreview::Phase::ready());
    }

    // A source that stopped being an image after it was probed.
    const fs::path damaged = makeImage(folder / "damaged.png");
    // Probed while it is still a good image, so the file counts as ready and the trouble appears
    // when it is decoded for the preview.
    const InputFile damagedInput = probed(damaged);
    QFile overwrite(toQString(damaged));
    ASSERT_TRUE(overwrite.open(QIODevice::WriteOnly | QIODevice::Truncate));
    overwrite.write("no longer an image");
    // Closed here so that the new text is on disk before the preview reads the file.
    overwrite.close();
    ComparePreview preview({}, temporary);
    show(preview, planned(damagedInput, {convertTo(OutputImageFormat::jpeg)}));
    waitUntilSettled(preview);
    EXPECT_EQ(preview.phase(),
              ComparePreview::Phase::unavailable(
                  "Can't Show the Original",
                  "This image can't be shown here, so there is nothing to compare. Run still works."));

    // The engine's own sentence when the trial fails: the source is gone by the time it runs.
    const fs::path vanishing = makeImage(folder / "vanishing.png");
    const InputFile vanishingInput = probed(vanishing);
    show(preview, planned(vanishingInput, {convertTo(OutputImageFormat::jpeg)}));
    // The source must be decoded before it is removed; otherwise the message about the original
    // would come instead of a failed trial.
    ASSERT_EVENTUALLY(!preview.original().isNull());
    fs::remove(vanishing);
    waitUntilSettled(preview);
    if (preview.phase().kind == Kind::failed) { // the trial may have been quicker than the removal
        EXPECT_FALSE(preview.phase().message.isEmpty());
    }
    EXPECT_FALSE(preview.original().isNull()); // a failed trial keeps the source image
}

TEST_F(ComparePreviewTest, ClosingEndsTheTrialAndRemovesTheWorkRoot) {
    // Large, so that the trial is still likely to be at work when the preview is stopped.
    const InputFile input = probed(makeImage(folder / "big.png", 1600, 1200));
    ComparePreview preview({}, temporary);
    show(preview, planned(input, {convertTo(OutputImageFormat::avif)}));
    // Once a process has started, the work root exists and there is something to end.
    ASSERT_EVENTUALLY(runner->started > 0);
    const fs::path root = workRoot();
    preview.stop();
    EXPECT_EQ(preview.phase(), ComparePreview::Phase::noSelection());
    EXPECT_FALSE(preview.isUpdating());
    // The folder is gone when stop returns; it does not wait for the process to be reported as
    // ended, which is awaited below.
    EXPECT_FALSE(fs::exists(root));
    ASSERT_EVENTUALLY(runner->ended == runner->started);
    QTest::qWait(50); // the ended trial's delivery
    // The late delivery must neither bring the folder back nor change the phase, which is why both
    // are checked again after the wait.
    EXPECT_TRUE(entries(temporary).empty());
    EXPECT_EQ(preview.phase(), ComparePreview::Phase::noSelection());

    // Reopening makes a new work root; a preview that goes away takes it along.
    {
        // Not stopped by hand: leaving the block destroys it in the middle of its work, and the
        // destructor alone has to clear the folder.
        ComparePreview reopened({}, temporary);
        show(reopened, planned(input, {convertTo(OutputImageFormat::avif)}));
        ASSERT_EVENTUALLY(!entries(temporary).empty());
        // A new name, so what an ended trial may still write to the old path cannot land in the
        // new work root.
        EXPECT_NE(workRoot(), root);
    }
    EXPECT_TRUE(entries(temporary).empty());
}

} // namespace
} // namespace quorvelle::test
