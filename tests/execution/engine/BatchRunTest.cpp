/*
 * Runs compiled plans through the execution engine and compares what lands on disk with what each
 * plan predicted. A test makes sources in a temporary folder, probes them into InputFile records,
 * compiles a pipeline into a plan and passes it to runRecording, which stores the states the
 * engine reports for each file. The checks then read those states, the summary and the output
 * files. In the batch test the plan must be compiled before the disk is altered, so that the taken
 * name is something the preview couldn't know about.
 */
#include "core/plan/ExecutionPlan.h"
#include "core/plan/PipelineCompiler.h"
#include "core/probes/ImageProbe.h"
#include "core/steps/ConvertImageStep.h"
#include "core/steps/ResizeStep.h"
#include "execution/engine/ExecutionEngine.h"
#include "execution/process/ProcessRunner.h"
#include "support/Fixtures.h"
#include "support/ScratchMount.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <mutex>

namespace quorvelle {
namespace {

namespace fs = std::filesystem;
using test::toQString;
using Kind = RunFileState::Kind;

// The facts the file queue probes when an image is added.
InputFile queuedImage(const fs::path& path) {
    InputFile input = InputFile::initFromURL(path);
    // When the probe finds nothing, the facts stay as initFromURL left them and the test goes on.
    if (const auto probe = probeImage(path)) {
        input.facts.pixelSize = probe->pixelSize;
        input.facts.frameCount = probe->frameCount;
        input.facts.hasAlpha = probe->hasAlpha;
        input.facts.orientation = probe->orientation;
        input.facts.isLosslessJPEGXL = probe->isLosslessJPEGXL;
    }
    return input;
}

// A fresh UUID on each call keeps two actions with the same definition apart. encodedData() is
// dereferenced unchecked, so the parameters passed in must be encodable.
template <typename Parameters> ActionInstance action(const char* definitionID, const Parameters& parameters) {
    return {QUuid::createUuid(), definitionID, true, 1, *parameters.encodedData()};
}

// Every file's states as the run reported them, and the last one.
struct Recorded {
    // Guards both maps during the run, when up to four files may report at once. The tests read
    // the maps without it, but only after run has returned.
    std::mutex lock;
    std::map<QUuid, std::vector<Kind>> states;
    std::map<QUuid, RunFileState> finals;
};

// The empty optional places no limit on which files run, and the empty stop token never asks for a
// stop. The handler keeps a reference to `recorded`, which must outlive the run. States are
// appended, so each file's list keeps its order.
RunSummary runRecording(const ExecutionEngine& engine, const ExecutionPlan& plan, Recorded& recorded) {
    return engine.run(plan, std::nullopt,
                      [&recorded](const ExecutionEvent& event) {
                          std::lock_guard guard(recorded.lock);
                          if (event.kind == ExecutionEvent::Kind::fileState) {
                              recorded.states[event.fileID].push_back(event.state.kind);
                              recorded.finals[event.fileID] = event.state;
                          }
                      },
                      {});
}

// A whole batch of images, compiled from a pipeline as the application compiles it, through the
// engine with its real per-file run and the real tools. Every file's result must match its preview.
TEST(BatchRun, ABatchOfImagesRunsEndToEndIntoTheOutputFolders) {
    for (const char* tool : {"magick", "cjpeg", "cjxl", "djxl", "exiftool"})
        QUORVELLE_REQUIRE_TOOL(tool);
    const fs::path root = test::makeTempFolder();
    std::vector<InputFile> inputs;
    // The same names in two folders: each folder gets its own output folder.
    for (const char* folder : {"a", "b"}) {
        fs::create_directories(root / folder);
        // The last two names hold characters that ImageMagick can read as a frame index and a
        // wildcard. They show that such names reach the tools as plain paths.
        for (const char* name : {"one.png", "two.jpg", "three.tiff", "four.webp", "six [1].png", "d*.png"})
            inputs.push_back(queuedImage(test::makeImage(root / folder / name, 64, 48)));
    }
    const fs::path rotated = test::makeImage(root / "a" / "rotated.jpg", 64, 48);
    // Orientation 6 is a quarter turn, so the stored 64×48 pixels are displayed as 48×64. With -n,
    // exiftool takes the 6 as a raw number.
    ASSERT_EQ(
        test::runTool("exiftool", {"-q", "-n", "-Orientation=6", "-overwrite_original", toQString(rotated)})
            .exitCode,
        0);
    // Probed only now, because the orientation has to be in the file before its facts are read.
    inputs.push_back(queuedImage(rotated));
    const fs::path animated = root / "b" / "animated.gif";
    // Two canvases given to one output name make a GIF with two frames.
    ASSERT_EQ(test::runTool("magick", {"-size", "64x48", "xc:red", "xc:blue", toQString(animated)}).exitCode,
              0);
    inputs.push_back(queuedImage(animated));
    const fs::path jxl = root / "b" / "seven.jxl";
    // Uses a/one.png as its source, so the loop above must have made it already.
    ASSERT_EQ(test::runTool("cjxl", {toQString(root / "a" / "one.png"), toQString(jxl), "--quiet"}).exitCode,
              0);
    inputs.push_back(queuedImage(jxl));

    ExecutionEngine engine;
    engine.runner = std::make_shared<ProcessRunner>();
    engine.toolExecutables = {{ToolID::imageMagick, test::toolPath("magick")},
                              {ToolID::mozJPEG, test::toolPath("cjpeg")},
                              {ToolID::jpegXL, test::toolPath("cjxl")}};
    engine.concurrency = 4;

    ResizeParameters fit;
    fit.width = 32;
    fit.height = 32;
    for (const OutputImageFormat target :
         {OutputImageFormat::jpeg, OutputImageFormat::webp, OutputImageFormat::jxl}) {
        SCOPED_TRACE(toRaw(target).toStdString());
        ConvertParameters convert;
        convert.format = target;
        Pipeline pipeline;
        pipeline.actions = {action(ResizeStep::id, fit), action(ConvertImageStep::id, convert)};
        OutputPolicy policy;
        // Each format gets its own folder name, so the results of one pass are not in the way of
        // the next.
        policy.outputFolderName = "Output " + toRaw(target);
        const ExecutionPlan plan = PipelineCompiler(policy).compile(inputs, pipeline);
        // Six names in two folders plus the rotated, animated and JPEG XL files make 15 inputs,
        // each with one output.
        ASSERT_EQ(plan.outputFileCount(), static_cast<std::int64_t>(inputs.size()));

        // A name taken after the preview fails that file alone and leaves what is there untouched.
        const fs::path taken = *plan.files.front().destinationPath();
        // The run that would make this folder hasn't started, and the file can't be opened for
        // writing without it.
        fs::create_directories(taken.parent_path());
        QFile existing(toQString(taken));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("already here");
        existing.close();

        Recorded recorded;
        const RunSummary summary = runRecording(engine, plan, recorded);
        auto& states = recorded.states;
        auto& finals = recorded.finals;

        const std::string what = toRaw(target).toStdString();
        // With 15 inputs this is 14: only the file whose name was taken is missing.
        EXPECT_EQ(summary.completed, static_cast<int>(inputs.size()) - 1) << what;
        EXPECT_EQ(summary.failed, 1) << what;
        for (const PlannedFile& file : plan.files) {
            const fs::path output = *file.destinationPath();
            // A file without any event gets an empty list here, which the size check below then
            // catches.
            const std::vector<Kind>& reported = states[file.input.id];
            // Three is the shortest possible history: waiting, preparing and an end state. States
            // in between depend on the steps, so only the first two and the last are compared.
            ASSERT_GE(reported.size(), 3u) << output;
            EXPECT_EQ(reported.front(), Kind::waiting) << output;
            EXPECT_EQ(reported[1], Kind::preparing) << output;
            if (output == taken) {
                EXPECT_EQ(reported.back(), Kind::failed) << output;
                continue;
            }
            ASSERT_EQ(reported.back(), Kind::completed)
                << output << ": " << finals[file.input.id].message.toStdString() << "\n"
                << finals[file.input.id].technicalDetails.toStdString();
            const auto probe = probeImage(output);
            ASSERT_TRUE(probe) << output;
            EXPECT_EQ(probe->format, imageFormat(target)) << output;
            // finalState holds the size the plan worked out before any tool ran, so a difference
            // means the preview was wrong.
            EXPECT_EQ(probe->pixelSize, file.finalState->pixelSize) << output;
        }
        QFile kept(toQString(taken));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "already here");
        // Looks in the shared temporary folder for work folders left behind. Another process that
        // keeps such an entry there at the same moment would fail this check too.
        EXPECT_TRUE(
            QDir(QDir::tempPath()).entryList({"Quorvelle-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    }
}

// Sources in a folder mounted read-only: the output folder beside them cannot be made, and every file
// fails with the sentence for it before any tool runs.
TEST(BatchRun, SourcesInAReadOnlyFolderFailBeforeTheirToolsRun) {
    QUORVELLE_REQUIRE_TOOL("magick");
    const fs::path root = test::makeTempFolder();
    fs::create_directories(root / "photos");
    std::vector<InputFile> sources;
    // The images are written through the ordinary path, since nothing can be created through the
    // read-only view made next.
    for (const char* name : {"one.png", "two.jpg", "three.png"})
        test::makeImage(root / "photos" / name, 64, 48);
    auto view = test::ScratchMount::readOnlyView(root / "photos");
    QUORVELLE_REQUIRE_MOUNT(view);
    // The sources are added by their path in the view, which puts the output folder planned beside
    // them on the read-only side as well.
    for (const char* name : {"one.png", "two.jpg", "three.png"})
        sources.push_back(queuedImage(view->path() / name));

    ExecutionEngine engine;
    engine.runner = std::make_shared<ProcessRunner>();
    engine.toolExecutables = {{ToolID::imageMagick, test::toolPath("magick")}};
    ResizeParameters fit;
    fit.width = 32;
    fit.height = 32;
    Pipeline pipeline;
    pipeline.actions = {action(ResizeStep::id, fit)};
    const ExecutionPlan plan = PipelineCompiler(OutputPolicy{}).compile(sources, pipeline);
    // The preview doesn't notice the read-only mount: it plans all three outputs, and the failure
    // comes from the run.
    ASSERT_EQ(plan.outputFileCount(), 3);

    Recorded recorded;
    const RunSummary summary = runRecording(engine, plan, recorded);
    auto& states = recorded.states;
    auto& finals = recorded.finals;
    EXPECT_EQ(summary.failed, 3);
    for (const PlannedFile& file : plan.files) {
        // The lists must match exactly. Without a preparing state between the two, the files
        // failed before their own processing began.
        EXPECT_EQ(states[file.input.id], (std::vector<Kind>{Kind::waiting, Kind::failed}));
        EXPECT_EQ(finals[file.input.id].message, "The output folder is not writable.");
        EXPECT_TRUE(finals[file.input.id].technicalDetails.startsWith("Read-only file system"))
            << finals[file.input.id].technicalDetails.toStdString();
    }
    // Looks through the ordinary path, where a folder made despite the mount would show up.
    EXPECT_FALSE(fs::exists(root / "photos" / OutputPolicy{}.outputFolderName.toStdString()));
}

} // namespace
} // namespace quorvelle
